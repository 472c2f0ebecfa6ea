// The verify stage: after a fresh entry into programming mode, the whole
// image is read back from the chip and compared; then the completion line.
#pragma once

#include "f84/f84_run.h"

namespace mova::f84 {

// The whole of a verify-only run, and the end of a writing run. Returns 1 at
// the first mismatch (reported), else 0 after the completion line.
int verify_stage(F84Run& run);

// Whether the writing stage of this run programs a configuration word that
// turns code protection on, and so hides program memory and data EEPROM
// from every read that follows it.
bool writes_code_protection(const F84Run& run);

}  // namespace mova::f84
