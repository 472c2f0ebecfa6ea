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

}  // namespace mova::f84
