/*
 * Resets a chip image to "no data": clear_image refills just the cell arrays, as load_hex_file
 * needs before reading, while init_image also resets flags and end marks.
 */
#include "core/hex_image.h"

#include <algorithm>
#include <iterator>

namespace mova {

void clear_image(ProgramImage& image) {
  std::fill(std::begin(image.program_cells), std::end(image.program_cells), 0xFFFF);
  std::fill(std::begin(image.config_cells), std::end(image.config_cells), 0xFFFF);
  std::fill(std::begin(image.data_cells), std::end(image.data_cells), 0xFFFF);
}

void init_image(ProgramImage& image, const DeviceLimits& limits) {
  image = ProgramImage{};
  // Must follow the assignment, which zeroes the cells: 0 would pass for a data word.
  clear_image(image);
  image.config_word = 0xFFFF;
  for (const HexArea& area : limits.areas) {
    // A null mark means these cells keep no end address.
    if (std::int16_t* mark = mark_of(image, area.cells)) *mark = area.base;
  }
}

}  // namespace mova
