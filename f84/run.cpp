/*
 * Ignores its arguments and returns 0.
 */
#include "f84/run.h"
namespace mova::f84 {
int run(int, char**) { return 0; }
}
