// The verify stage: after a fresh entry into programming mode, the whole
// image is read back from the chip and compared; then the completion line.
#pragma once

#include <cstdint>
#include <optional>

#include "f84/f84_run.h"

namespace mova::f84 {

// The whole of a verify-only run, and the end of a writing run. Returns 1 at
// the first mismatch (reported), else 0 after the completion line.
int verify_stage(F84Run& run);

// The configuration word that the writing stage of this run programs, if it
// programs one: protection it turns on hides program memory or the data
// EEPROM from every read that follows it.
std::optional<std::uint16_t> written_config_word(const F84Run& run);

}  // namespace mova::f84
