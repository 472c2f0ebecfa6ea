// HEX files written by a real assembler (gpasm, inhx8m; the .asm sources lie
// beside them) load with the right figures, with the LF line ends gpasm
// writes and converted to CR LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hex_reader.h"
#include "f84/config_dialog.h"
#include "f84/memory_map.h"
#include "tests/support/blackbox.h"
#include "tests/support/console_capture.h"

namespace mova {
namespace {

std::string with_cr_lf(const std::string& text) {
  std::string converted;
  for (const char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

struct Cell {
  std::int16_t address;  // word address
  std::uint16_t value;
};

struct AssembledFile {
  const char* name;
  std::string summary;
  std::vector<Cell> cells;
};

std::uint16_t cell_at(const ProgramImage& image, std::int16_t address) {
  if (address >= 0x2100) return image.data_cells[address - 0x2100];
  if (address >= 0x2000) return image.config_cells[address - 0x2000];
  return image.program_cells[address];
}

const AssembledFile assembled_files[] = {
    {"blink",
     "    code --- [    9] step\n"
     "    data --- [    4] Byt\n"
     "    Cnfiguration word\n      [ XT_OSC ]\n      [ PWRT Enabled ]\n"
     "      [ WDT Disabled ]\n      [ Code Protect off ]\n\n",
     {{0x0000, 0x1683}, {0x0008, 0x2803}, {0x0009, 0xFFFF}, {0x2000, 0x1}, {0x2003, 0x4},
      {0x2007, 0x3FF1}, {0x2100, 0x10}, {0x2103, 0x80}, {0x2104, 0xFFFF}}},
    {"counter",
     "    code --- [   17] step\n"
     "    data --- [    8] Byt\n"
     "    Cnfiguration word\n      [ RC_OSC ]\n      [ PWRT Disabled ]\n"
     "      [ WDT Enabled ]\n      [ Code Protected ]\n\n",
     {{0x0000, 0x2807}, {0x0001, 0xFFFF}, {0x0004, 0x110B}, {0x0010, 0x280F}, {0x2001, 0xA},
      {0x2007, 0x000F}, {0x2100, 'C'}, {0x2106, 'R'}, {0x2107, 0}}},
    {"no_config",
     "    code --- [   41] step\n",
     {{0x000A, 0x2804}, {0x000B, 0xFFFF}, {0x0020, 0x0782}, {0x0028, 0x3480}, {0x2007, 0xFFFF}}},
};

TEST(AssembledHexFiles, LoadWithLfAndCrLfLineEnds) {
  for (const AssembledFile& file : assembled_files) {
    const std::string as_written =
        test::test_file(std::string("core/fixtures/gpasm/") + file.name + ".hex");
    for (const std::string& text : {as_written, with_cr_lf(as_written)}) {
      SCOPED_TRACE(std::string(file.name) + (text == as_written ? " LF" : " CR LF"));
      test::HexInputSession run(text);
      const DeviceLimits limits = f84::limits_of(f84::pic16f84_row);
      ProgramImage image;
      init_image(image, limits);
      HexLoadOptions options;
      options.file_name = "prog.hex";
      options.print_config_word = [](Console& console, std::uint16_t word) {
        f84::print_config_word(console, word, f84::pic16f84_row);
      };
      ASSERT_EQ(load_hex_file(hex_source(run.session), image, limits, options), 0);
      EXPECT_EQ(run.capture.output(), "データファイル ------ [ prog.hex ]\n\n" + file.summary);
      for (const Cell& cell : file.cells) {
        EXPECT_EQ(cell_at(image, cell.address), cell.value) << std::hex << cell.address;
      }
    }
  }
}

// gpasm's default format, inhx32, starts with an extended address record.
// Its type is not looked at, so it is one word 0x0000 at address 0, and the
// first program record then overlaps it.
TEST(AssembledHexFiles, Inhx32AddressRecordCountsAsAWordAtZero) {
  test::HexInputSession run(test::test_file("core/fixtures/gpasm/blink_inhx32.hex"));
  ProgramImage image;
  init_image(image, f84::limits_of(f84::pic16f84_row));
  HexLoadOptions options;
  EXPECT_EQ(load_hex_file(hex_source(run.session), image, f84::limits_of(f84::pic16f84_row), options), 1);
  EXPECT_EQ(run.capture.output(), "ファイル異常：０３；\n");
}

}  // namespace
}  // namespace mova
