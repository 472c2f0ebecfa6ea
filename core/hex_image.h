// The in-memory image of a chip and the address bounds of the chip in use.
//
// Cells are 16-bit words as the HEX file gives them; 0xFFFF means "no data".
// Addresses inside the programs are word addresses; HEX files carry byte
// addresses, twice the word address.
#pragma once

#include <cstdint>
#include <span>

#include "core/hex_areas.h"

namespace mova {

struct ProgramImage {
  static constexpr int program_size = 8192;
  static constexpr int config_size = 16;
  static constexpr int data_size = 256;

  std::uint16_t program_cells[program_size];
  std::uint16_t config_cells[config_size];
  std::uint16_t data_cells[data_size];
  std::uint16_t config_word = 0xFFFF;  // a configuration word outside config_cells

  bool has_program = false;
  bool has_config = false;
  bool has_config_word = false;
  bool has_data = false;
  bool has_calibration = false;

  std::int16_t program_end = 0;
  std::int16_t config_end = 0;
  std::int16_t data_end = 0;
};

// The address bounds of the chip in use, from its chip row: the areas the
// HEX file reaches, in the order records must come, and the words the run
// treats apart.
struct DeviceLimits {
  std::span<const HexArea> areas;
  std::int16_t program_last = 0;
  std::int16_t config_word_address = 0;
  // Loading a word here sets has_calibration; -1 for a chip without a
  // calibration word.
  std::int16_t calibration_address = -1;
};

// An image at program start: every cell 0xFFFF, flags clear, each mark at
// its area's base (0 for cells the chip has no area in).
void init_image(ProgramImage& image, const DeviceLimits& limits);
// Presets program, data and ID/configuration cells to 0xFFFF; config_word is left alone.
void clear_image(ProgramImage& image);

}  // namespace mova
