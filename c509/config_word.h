// The PIC12C509 configuration word: bits 1-0 oscillator, bit 2 watchdog
// enable, bit 3 code protection (0 = protected), bit 4 /MCLR enable; bits
// 11-5 are unused and kept at 1.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace mova::c509 {

inline constexpr std::uint16_t config_unused_bits = 0xFE0;
inline constexpr std::uint16_t config_code_protect_off = 0x08;

// The word decoded, five lines and an empty one.
void print_config_word(Console& console, std::uint16_t word);

}  // namespace mova::c509
