// The factory calibration of a flash part across the erase that every burn
// and /b begin with: kept from the reset vector's word when it holds a
// MOVLW, else taken from the backup, and written back to both; a burn onto
// a chip where neither holds one stops before the prompt unless /c gives
// the value. Whole stderr and status, and the chip cell by cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/c509/row_images.h"
#include "tests/support/case_name.h"

namespace mova::test::c509 {
namespace {

// What stderr says of the two words.
enum class Told { nothing, restored, neither, neither_stopped, neither_goes_on };

struct CalibrationCase {
  const char* name;
  std::uint16_t reset_vector;  // what the chip holds before the run
  std::uint16_t backup;
  std::vector<std::string> args;  // after the part option
  std::string input;
  int status;
  // The value both words hold afterwards; nothing: the chip as it was.
  std::optional<std::uint16_t> written_back;
  Told told;
};

using test::PrintTo;

// clang-format off
const CalibrationCase cases[] = {
    {"reset_vector_kept",            0xC22, 0xFFF, {"full"},          "1\n", 0, 0xC22,        Told::nothing},
    {"backup_restores_reset_vector", 0xFFF, 0xC1A, {"full"},          "1\n", 0, 0xC1A,        Told::restored},
    {"backup_over_a_stray_word",     0x123, 0xC1A, {"full"},          "1\n", 0, 0xC1A,        Told::restored},
    {"neither_stops_the_burn",       0xFFF, 0xFFF, {"full"},          "1\n", 1, std::nullopt, Told::neither_stopped},
    {"neither_but_c_gives_it",       0xFFF, 0xFFF, {"/cC33", "full"}, "1\n", 0, 0xC33,        Told::neither_goes_on},
    {"erase_keeps_the_backups",      0xFFF, 0xC1A, {"/b"},            "1\n", 0, 0xC1A,        Told::restored},
    {"erase_of_a_chip_without_one",  0xFFF, 0xFFF, {"/b"},            "1\n", 0, 0xFFF,        Told::neither},
};
// clang-format on

std::string hex3(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%03X", static_cast<unsigned>(value));
  return text;
}

// The whole of stderr for a case on a row.
std::string told(const CalibrationCase& c, const ChipRow& row) {
  const std::string at = hex3(row.calibration_address);
  const std::string backup_at = hex3(row.erase->calibration_backup);
  const std::string neither = "mova509: 校正値ワード（" + at + " 番地）が " + hex3(c.reset_vector) +
                              "、バックアップ（" + backup_at + " 番地）が " + hex3(c.backup) +
                              " で、どちらも校正値（0x0Cxx）ではありません：ソケットが空か、"
                              "品種が違うか、校正値を失った品です\n";
  switch (c.told) {
    case Told::nothing:
      return "";
    case Told::restored:
      return "mova509: 校正値ワード（" + at + " 番地）が " + hex3(c.reset_vector) +
             " です：バックアップ（" + backup_at + " 番地）の " + hex3(c.backup) +
             " を書き戻します\n";
    case Told::neither:
      return neither;
    case Told::neither_stopped:
      return neither +
             "mova509: 何も書き込まずに中止しました：ソケットのチップと品種のオプションを確かめるか、"
             "校正値を /cXXX で与えてください\n";
    case Told::neither_goes_on:
      return neither + "mova509: /c の校正値で書き込みを続けます\n";
  }
  return "";
}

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
    EXPECT_EQ(run.err, told(c, *row));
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

// A code-protected flash chip hides most of its program memory, but the
// erase a burn begins with takes the protection too: the chip ends as the
// file says, its calibration kept.
TEST(Mova509Flash, AProtectedChipIsBurnedAfterItsErase) {
  for (const ChipRow* row : mova::c509::chip_rows) {
    if (!row->erase) continue;
    SCOPED_TRACE(std::string(row->name));
    ChipDir dir;
    Cells before = blank(*row);
    for (int a = 0; a < row->calibration_address; ++a) before[a] = 0x000;
    before[row->config_word_address] = 0xFE6;  // CP = 0
    dir.write("chip.img", hex_file(before));
    dir.write("full.hex", hex_file(full_image(*row)));
    const RunResult run = dir.run_on(std::string(row->name), chosen(*row, {"full"}), "1\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0) << run.out;
    expect_chip(dir, burned(*row, full_image(*row)));
  }
}

}  // namespace
}  // namespace mova::test::c509
