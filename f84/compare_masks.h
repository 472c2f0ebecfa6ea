// Which bits of the file's cell and of the word read back are compared, per
// area and stage. Right after a write the cell is compared whole, so a cell
// that the chip cannot hold (bits above its width) fails there; the verify
// stage compares only the bits the chip has.
#pragma once

#include <cstdint>

namespace mova::f84 {

enum class Stage { write, verify };

struct CompareMasks {
  std::uint16_t file;
  std::uint16_t rom;
};

inline constexpr CompareMasks program_masks(Stage stage) {
  return stage == Stage::write ? CompareMasks{0xFFFF, 0xFFFF} : CompareMasks{0x3FFF, 0x3FFF};
}

inline constexpr CompareMasks data_masks(Stage stage) {
  return stage == Stage::write ? CompareMasks{0xFFFF, 0x00FF} : CompareMasks{0x00FF, 0x00FF};
}

// Only the low 4 bits of an ID word are the user's.
inline constexpr CompareMasks id_masks() { return CompareMasks{0x000F, 0x000F}; }

}  // namespace mova::f84
