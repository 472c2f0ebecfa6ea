// Every chip mova509 has a row for, run as a user runs it on the strict
// simulated chip of the same name: a full image programmed, verified and
// read out, a new chip blank-checked, and the erase (done on the flash
// parts, refused on the one-time-programmable ones). Whole stdout, stderr
// and status, and the chip cell by cell. A new row joins by being a row.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "c509/chip_table.h"
#include "tests/c509/c509_blackbox.h"
#include "tests/c509/row_images.h"
#include "tests/f84/hex_words.h"

namespace mova::c509 {
// A row prints as its name in the test list.
inline void PrintTo(const ChipRow* row, std::ostream* out) { *out << row->name; }
}  // namespace mova::c509

namespace mova::test::c509 {
namespace {

class EveryRow : public testing::TestWithParam<const ChipRow*> {};

TEST_P(EveryRow, ProgramVerifyReadOutBlankCheckAndErase) {
  const ChipRow& row = *GetParam();
  const std::string chip(row.name);
  const std::string folder = "transcripts/rows/" + chip + "_";
  const Cells file = full_image(row);
  {
    ChipDir fresh;
    const RunResult check = fresh.run_on(chip, chosen(row, {"/e"}));
    expect_file(Program::mova509, check.out, folder + "blank.txt");
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.status, 0);
  }
  ChipDir dir;
  dir.write("full.hex", hex_file(file));

  const RunResult program = dir.run_on(chip, chosen(row, {"full"}), "1\n");
  expect_file(Program::mova509, program.out, folder + "program.txt");
  EXPECT_EQ(program.err, "");
  EXPECT_EQ(program.status, 0);
  expect_chip(dir, burned(row, file));

  const RunResult verify = dir.run_on(chip, chosen(row, {"/v", "full"}));
  expect_file(Program::mova509, verify.out, folder + "verify.txt");
  EXPECT_EQ(verify.err, "");
  EXPECT_EQ(verify.status, 0);

  const RunResult read = dir.run_on(chip, chosen(row, {"/r", "out"}));
  expect_file(Program::mova509, read.out, folder + "read.txt");
  EXPECT_EQ(read.err, "");
  EXPECT_EQ(read.status, 0);
  Cells read_back = burned(row, file);
  if (row.erase) read_back.erase(row.erase->calibration_backup);  // not an area of the file
  EXPECT_EQ(f84::hex_words(dir.read("out.hex")), read_back);

  const RunResult erase = dir.run_on(chip, chosen(row, {"/b"}), "1\n");
  expect_file(Program::mova509, erase.out, folder + "erase.txt");
  EXPECT_EQ(erase.err, "");
  EXPECT_EQ(erase.status, row.erase ? 0 : 1);
  expect_chip(dir, row.erase ? blank(row) : burned(row, file));
}

INSTANTIATE_TEST_SUITE_P(Mova509, EveryRow, testing::ValuesIn(mova::c509::chip_rows),
                         [](const auto& p) { return std::string(p.param->name); });

}  // namespace
}  // namespace mova::test::c509
