// The writing stage of a programming run: the chip is erased, then every
// program word, data EEPROM byte and ID/configuration word of the image is
// written and read back at once.
#pragma once

#include "f84/f84_run.h"

namespace mova::f84 {

// The code-protect disable sequence: erases program memory, ID words and
// configuration word and clears code protection. Expects programming mode
// with the address counter at 0; leaves the counter at the configuration
// word. Always command 8: the 16F84A's programming-only cycle cannot erase.
void erase_program_and_config(F84Run& run);

// Enters programming mode, runs the program, data and ID/configuration write
// passes that the image calls for, then drops the lines for a moment so the
// verify stage starts from a fresh entry. Returns 1 at the first mismatch
// (reported), else 0.
int write_passes(F84Run& run);

}  // namespace mova::f84
