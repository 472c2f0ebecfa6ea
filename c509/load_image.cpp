/*
 * Returns 1 for every run and leaves its image untouched.
 */
#include "c509/load_image.h"

namespace mova::c509 {

int load_image(C509Run&) { return 1; }

}  // namespace mova::c509
