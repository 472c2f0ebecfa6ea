// The ID/configuration area of the 14-bit parts: the ID words at the base,
// the locations the programmer never touches (reserved, and the 16F84A's
// device ID), then the configuration word, as the chip row lays them out.
#pragma once

#include <cstdint>

#include "core/hex_image.h"
#include "f84/chip_table.h"

namespace mova::f84 {

enum class ConfigLocation { id_word, untouched, config_word };

inline ConfigLocation config_location(const ChipRow& chip, int address) {
  if (address == chip.config_word_address) return ConfigLocation::config_word;
  if (address < chip.config().base + chip.config().untouched_first) return ConfigLocation::id_word;
  return ConfigLocation::untouched;
}

inline std::uint16_t config_cell(const ProgramImage& image, const ChipRow& chip, int address) {
  return image.config_cells[address - chip.config().base];
}

}  // namespace mova::f84
