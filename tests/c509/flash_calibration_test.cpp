// The factory calibration of a flash part across the erase that every burn
// and /b begin with: kept from the reset vector's word when it holds a
// MOVLW, else taken from the backup, and written back to both; a burn onto
// a chip where neither holds one stops before the prompt unless /c gives
// the value. Whole stderr and status, and the chip cell by cell.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/c509/row_images.h"
#include "tests/support/case_name.h"

namespace mova::test::c509 {
namespace {

struct CalibrationCase {
  const char* name;
  std::uint16_t reset_vector;  // what the chip holds before the run
  std::uint16_t backup;
  std::vector<std::string> args;  // after the part option
  std::string input;
  int status;
  // The value both words hold afterwards; nothing: the chip as it was.
  std::optional<std::uint16_t> written_back;
  bool told;  // a note on stderr says what was found
};

using test::PrintTo;

// clang-format off
const CalibrationCase cases[] = {
    {"reset_vector_kept",            0xC22, 0xFFF, {"full"},         "1\n", 0, 0xC22, false},
    {"backup_restores_reset_vector", 0xFFF, 0xC1A, {"full"},         "1\n", 0, 0xC1A, true},
    {"backup_over_a_stray_word",     0x123, 0xC1A, {"full"},         "1\n", 0, 0xC1A, true},
    {"neither_stops_the_burn",       0xFFF, 0xFFF, {"full"},         "1\n", 1, std::nullopt, true},
    {"neither_but_c_gives_it",       0xFFF, 0xFFF, {"/cC33", "full"}, "1\n", 0, 0xC33, true},
    {"erase_keeps_the_backups",      0xFFF, 0xC1A, {"/b"},           "1\n", 0, 0xC1A, true},
    {"erase_of_a_chip_without_one",  0xFFF, 0xFFF, {"/b"},           "1\n", 0, 0xFFF, true},
};
// clang-format on

class FlashCalibration : public testing::TestWithParam<CalibrationCase> {};

TEST_P(FlashCalibration, AcrossTheErase) {
  const CalibrationCase& c = GetParam();
  for (const ChipRow* row : mova::c509::chip_rows) {
    if (!row->erase) continue;
    SCOPED_TRACE(std::string(row->name));
    ChipDir dir;
    Cells before = blank(*row);
    before[row->calibration_address] = c.reset_vector;
    before[row->erase->calibration_backup] = c.backup;
    dir.write("chip.img", hex_file(before));
    dir.write("full.hex", hex_file(full_image(*row)));

    const RunResult run = dir.run_on(std::string(row->name), chosen(*row, c.args), c.input);
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_EQ(!run.err.empty(), c.told) << run.err;
    if (!c.written_back) {
      expect_chip(dir, before);
      EXPECT_EQ(run.out.find("書き込み実行"), std::string::npos) << "stopped before the prompt";
    } else if (c.args[0] == "/b") {
      expect_chip(dir, blank(*row, *c.written_back));
    } else {
      Cells file = full_image(*row);
      expect_chip(dir, burned(*row, file, *c.written_back));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Mova509, FlashCalibration, testing::ValuesIn(cases), CaseName());

}  // namespace
}  // namespace mova::test::c509
