#include "c509/c509_run.h"

namespace mova::c509 {

int read_out(C509Run&) { return 0; }

}  // namespace mova::c509
