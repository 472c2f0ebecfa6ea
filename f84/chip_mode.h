// The facts in which movaf84's three chips differ, one row per mode, chosen
// once per run from the command line (/a, /c, or neither).
#pragma once

#include <cstdint>

#include "f84/commands.h"
#include "f84/compare_masks.h"
#include "f84/run_options.h"

namespace mova::f84 {

struct ChipMode {
  // The cycle that programs each loaded word.
  std::uint8_t begin_programming;
  // The configuration word's compare masks right after its write and at the
  // verify stage; an erased chip reads the verify mask's bits all set.
  CompareMasks config_word_written;
  CompareMasks config_word_verified;
  // Code protection is on when every one of these bits is 0.
  std::uint16_t code_protect_bits;
  // PWRTE (bit 3): 1 enables the power-up timer, or 0 does.
  bool pwrte_active_high;
};

// PIC16F84: Begin Erase/Programming Cycle; CP in bits 13-4; PWRTE active low.
inline constexpr ChipMode pic16f84_mode{
    command::begin_erase_programming, {0xFFFF, 0xFFFF}, {0x3FFF, 0x3FFF}, 0x3FF0, false};
// PIC16F84A: as the 16F84, but each word goes in with Begin Programming Only.
inline constexpr ChipMode pic16f84a_mode{
    command::begin_programming_only, {0xFFFF, 0xFFFF}, {0x3FFF, 0x3FFF}, 0x3FF0, false};
// PIC16C84: a 5-bit configuration word; CP is bit 4 alone; PWRTE active high.
inline constexpr ChipMode pic16c84_mode{
    command::begin_erase_programming, {0x001F, 0x001F}, {0x001F, 0x001F}, 0x0010, true};

inline const ChipMode& chip_mode(const RunOptions& options) {
  if (options.opt_f84a) return pic16f84a_mode;
  if (options.opt_c84) return pic16c84_mode;
  return pic16f84_mode;
}

inline bool enables_code_protection(std::uint16_t config_word, const ChipMode& mode) {
  return (config_word & mode.code_protect_bits) == 0;
}

}  // namespace mova::f84
