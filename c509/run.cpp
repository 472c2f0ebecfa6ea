/*
 * Returns 0 at once and reads neither argument.
 */
#include "c509/run.h"
namespace mova::c509 {
int run(int, char**) { return 0; }
}
