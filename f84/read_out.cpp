#include "f84/f84_run.h"

namespace mova::f84 {

int read_out(F84Run&) { return 0; }

}  // namespace mova::f84
