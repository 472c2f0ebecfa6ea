// The in-memory image of a chip and the address bounds of the chip in use.
//
// Cells are 16-bit words as the HEX file gives them; 0xFFFF means "no data".
// Addresses inside the programs are word addresses; HEX files carry byte
// addresses, twice the word address.
#pragma once

#include <cstdint>

namespace mova {

struct ProgramImage {
  static constexpr int program_size = 8192;
  static constexpr int config_size = 16;
  static constexpr int data_size = 256;

  std::uint16_t program_cells[program_size];
  std::uint16_t config_cells[config_size];
  std::uint16_t data_cells[data_size];
  std::uint16_t config_word = 0xFFFF;  // mova509 only

  bool has_program = false;
  bool has_config = false;
  bool has_config_word = false;
  bool has_data = false;
  bool has_calibration = false;

  std::int16_t program_end = 0;
  std::int16_t config_end = 0;
  std::int16_t data_end = 0;
};

// Which program's memory map the image follows.
enum class MemoryMap { pic16f84, pic12c509 };

// The HEX reader's region and record outcome (core/hex_reader.h).
enum class Region;
enum class RecordOutcome;
struct DeviceLimits;

// The running program's rule for the region a record starting at word
// address `address`, of `words` words, belongs to: moves `region` on and sets
// the image's area flags, or returns the error outcome. The reader has
// already checked that the records ascend.
using RegionRule = RecordOutcome (*)(std::int16_t address, int words, ProgramImage& image,
                                     const DeviceLimits& limits, Region& region);

// The address bounds of the chip in use, and the rule that takes records
// into its areas. Each program builds its own.
struct DeviceLimits {
  MemoryMap map = MemoryMap::pic16f84;
  RegionRule enter_region = nullptr;
  std::int16_t program_last = 0;
  std::int16_t config_base = 0;  // movaf84 only
  std::int16_t config_word_address = 0;
  std::int16_t config_last = 0;  // movaf84 only
  std::int16_t data_base = 0;    // movaf84 only
  std::int16_t data_last = 0;    // movaf84 only
};

// An image at program start: every cell 0xFFFF, flags clear, marks at their
// start values for the map.
void init_image(ProgramImage& image, const DeviceLimits& limits);
// Presets program, data and ID/configuration cells to 0xFFFF; config_word is left alone.
void clear_image(ProgramImage& image);

}  // namespace mova
