// One area of a chip's memory as the image file holds it.
#pragma once

#include <cstdint>
#include <span>

namespace mova::sim {

struct MemoryArea {
  // Chip word address of the first cell, as the programs address it; the
  // image file stands it at byte address 2 x address.
  std::uint32_t address;
  std::span<std::uint16_t> cells;
  // The highest value a cell holds: 0x3FFF, 0xFFF, or 0xFF for the data
  // EEPROM's bytes.
  std::uint16_t max_value;
};

}  // namespace mova::sim
