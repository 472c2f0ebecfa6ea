// A chip's memory areas as HEX records reach them, in the order the records
// must come: where each area lies in word addresses, which cells of the
// program image hold it, and what the reader, the writer and the summary do
// with it. Each chip row of a program lists its areas; the shared HEX code
// walks them and never asks which program or chip it serves.
#pragma once

#include <cstdint>
#include <span>

namespace mova {

struct ProgramImage;

// The cells of the program image an area's words go to.
enum class ImageCells {
  program,      // program_cells, mark program_end, flag has_program
  config,       // config_cells (ID and configuration locations), config_end, has_config
  data,         // data_cells (data EEPROM), data_end, has_data
  config_word,  // the single config_word cell; no mark, no flag of its own
};

struct HexArea {
  ImageCells cells;
  std::int16_t base;  // word address of the first cell
  std::int16_t last;  // last word address
  // Rules for a record that starts while the reader is already in the area
  // (0: none): at most this many words (fault 05A), exactly this many (06A).
  int most_record_words = 0;
  int exact_record_words = 0;
  // Locations inside the area the programmers never write or read back
  // (reserved, a device ID): cell offsets [untouched_first, + untouched_count).
  int untouched_first = 0;
  int untouched_count = 0;
  // The summary's line for the area after loading, a format with one %5d for
  // the words loaded (the mark's distance from the base, plus one); empty
  // for an area the summary does not show. Marked for the catalogs.
  const char* summary = "";
};

// The area holding a word address, or null.
const HexArea* area_at(std::span<const HexArea> areas, int address);

// The image's cells of an area, with their count, and its mark and flag
// (null for config_word).
std::span<std::uint16_t> cells_of(ProgramImage& image, ImageCells cells);
std::span<const std::uint16_t> cells_of(const ProgramImage& image, ImageCells cells);
std::int16_t* mark_of(ProgramImage& image, ImageCells cells);
bool* flag_of(ProgramImage& image, ImageCells cells);
bool flag_of(const ProgramImage& image, ImageCells cells);

}  // namespace mova
