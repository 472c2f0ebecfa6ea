// Checks that an erase left each area of the chip erased. Each expects
// programming mode with the address counter at 0, stops at the first
// location that is not erased (reported) and returns 1, else 0.
#pragma once

#include "f84/f84_run.h"

namespace mova::f84 {

// Every program word reads 0x3FFF.
int blank_check_program(F84Run& run);
// Every data EEPROM byte reads as the row's data erase leaves it: 0x00 after
// zeros written, 0xFF after a bulk erase.
int blank_check_data(F84Run& run);
// ID words read 0xFF in their low 8 bits, the configuration word its
// verify mask's bits all set. Moves the counter to the ID words itself.
int blank_check_config(F84Run& run);

}  // namespace mova::f84
