/*
 * Ties the areas of a chip to the members of ProgramImage that hold their words. area_at finds the
 * area of a word address, and its ImageCells value then selects the cells, end mark and flag. The
 * spans and pointers refer to the image's own storage, so writing through them changes the image
 * and they must not outlive it.
 */
#include "core/hex_areas.h"

#include "core/hex_image.h"

namespace mova {

// Both bounds are inclusive, and where areas overlap the first one listed wins.
const HexArea* area_at(std::span<const HexArea> areas, int address) {
  for (const HexArea& area : areas) {
    if (area.base <= address && address <= area.last) return &area;
  }
  return nullptr;
}

std::span<std::uint16_t> cells_of(ProgramImage& image, ImageCells cells) {
  switch (cells) {
    case ImageCells::program:
      return image.program_cells;
    case ImageCells::config:
      return image.config_cells;
    case ImageCells::data:
      return image.data_cells;
    case ImageCells::config_word:
      break;
  }
  // The single word becomes a span of one cell, so callers can treat it like the other areas.
  return {&image.config_word, 1};
}

std::span<const std::uint16_t> cells_of(const ProgramImage& image, ImageCells cells) {
  return cells_of(const_cast<ProgramImage&>(image), cells);
}

std::int16_t* mark_of(ProgramImage& image, ImageCells cells) {
  switch (cells) {
    case ImageCells::program:
      return &image.program_end;
    case ImageCells::config:
      return &image.config_end;
    case ImageCells::data:
      return &image.data_end;
    case ImageCells::config_word:
      break;
  }
  return nullptr;
}

bool* flag_of(ProgramImage& image, ImageCells cells) {
  switch (cells) {
    case ImageCells::program:
      return &image.has_program;
    case ImageCells::config:
      return &image.has_config;
    case ImageCells::data:
      return &image.has_data;
    case ImageCells::config_word:
      break;
  }
  return nullptr;
}

bool flag_of(const ProgramImage& image, ImageCells cells) {
  const bool* flag = flag_of(const_cast<ProgramImage&>(image), cells);
  // config_word has no flag, so the result for it is false.
  return flag != nullptr && *flag;
}

}  // namespace mova
