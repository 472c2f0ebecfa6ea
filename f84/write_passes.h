// The writing stage of a programming run: the chip is erased, then every
// program word, data EEPROM byte and ID/configuration word of the image is
// written and read back at once.
#pragma once

#include "f84/f84_run.h"

namespace mova::f84 {

// The row's erase of program memory, ID words and configuration word, which
// clears code protection. Expects programming mode with the address counter
// at 0; leaves the counter in the ID/configuration area.
void erase_program_and_config(F84Run& run);

// Bulk Erase Data Memory and the row's wait.
void bulk_erase_data(F84Run& run);

// Sends the row's cycle of one area, waits the area's time and reads the
// location back.
std::uint16_t program_latch(F84Run& run, const AreaWrite& write, std::uint8_t read_command);

// `units` unit_delays: a row's wait.
void wait_units(Hardware& hw, int units);

// Enters programming mode, runs the program, data and ID/configuration write
// passes that the image calls for, then drops the lines for a moment so the
// verify stage starts from a fresh entry. Returns 1 at the first mismatch
// (reported), else 0.
int write_passes(F84Run& run);

}  // namespace mova::f84
