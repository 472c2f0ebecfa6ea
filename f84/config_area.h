// The ID/configuration area of the 14-bit parts: four ID words at the base,
// three locations the programmer never touches (reserved, and the 16F84A's
// device ID), then the configuration word.
#pragma once

#include <cstdint>

#include "core/hex_image.h"

namespace mova::f84 {

enum class ConfigLocation { id_word, untouched, config_word };

inline constexpr int id_word_count = 4;

inline ConfigLocation config_location(const DeviceLimits& limits, int address) {
  if (address == limits.config_word_address) return ConfigLocation::config_word;
  if (address < limits.config_base + id_word_count) return ConfigLocation::id_word;
  return ConfigLocation::untouched;
}

inline std::uint16_t config_cell(const ProgramImage& image, const DeviceLimits& limits,
                                 int address) {
  return image.config_cells[address - limits.config_base];
}

// Code protection is on when every CP bit is 0: bits 13-4 on the 16F84 and
// 16F84A, bit 4 alone on the 16C84.
inline bool enables_code_protection(std::uint16_t config_word, bool c84_mode) {
  const std::uint16_t cp_bits = c84_mode ? 0x0010 : 0x3FF0;
  return (config_word & cp_bits) == 0;
}

}  // namespace mova::f84
