// mova509's oscillator calibration word after a load: the file's word kept
// with a warning, or the /cXXX value in its place with a longer one; a
// verify run says nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "c509/calibration_word.h"
#include "core/hex_reader.h"
#include "tests/support/case_name.h"
#include "tests/support/console_capture.h"
#include "tests/support/hex_cases.h"

namespace mova {
namespace {

using test::PrintTo;

using test::Chip;
using test::limits_for;

const std::string heading = "データファイル ------ [ prog.hex ]\n\n";

// mova509: the oscillator calibration word at 0x3FF (0x1FF on the 12C508).
struct CalibrationCase {
  const char* name;
  Chip chip;
  std::string file;
  bool opt_verify;
  bool opt_cal_value;
  std::string after_heading;
  std::uint16_t last_cell;
};

class CalibrationWord : public testing::TestWithParam<CalibrationCase> {};

// The file loads, then the word is settled, as in mova509's run.
TEST_P(CalibrationWord, WarnsAfterTheSummary) {
  const CalibrationCase& c = GetParam();
  c509::RunOptions options;
  options.opt_verify = c.opt_verify;
  options.opt_cal_value = c.opt_cal_value;
  options.cal_value = 0x0C80;
  test::HexInputSession run(c.file);
  const DeviceLimits limits = limits_for(c.chip);
  auto image = std::make_unique<ProgramImage>();
  init_image(*image, limits);
  HexLoadOptions load;
  load.file_name = "prog.hex";
  const int result = load_hex_file(hex_source(run.session), *image, limits, load);
  if (result == 0) c509::settle_calibration_word(run.capture.console(), *image, limits, options);
  EXPECT_EQ(run.capture.output(), heading + c.after_heading);
  EXPECT_EQ(result, 0);
  const std::int16_t last = limits.program_last;
  EXPECT_EQ(image->program_cells[last], c.last_cell);
  if (c.opt_cal_value) {
    EXPECT_EQ(image->program_end, last);
  }
}

const std::string from_file = "警告！：ＯＳＣ校正値がファイルから読み込まれました。\n\n";
const std::string replaced =
    "警告！：ＯＳＣ校正値がファイルから読み込まれましたが\n"
    "        入力データに置き換えました。\n\n";
const std::string with_calibration = ":02000000FF0F\r\n:0207FE002A0C\r\n:00000001FF\r\n";
const std::string code_1024 = "    code ----- [ 1024] step\n";

const CalibrationCase calibration_cases[] = {
    {"from_file", Chip::c509, with_calibration, false, false, code_1024 + from_file, 0x0C2A},
    {"replaced_by_command_line", Chip::c509, with_calibration, false, true, code_1024 + replaced,
     0x0C80},
    {"verify_run_is_quiet", Chip::c509, with_calibration, true, false, code_1024, 0x0C2A},
    {"command_line_without_file_word", Chip::c509, ":02000000FF0F\r\n", false, true,
     "    code ----- [    1] step\n", 0x0C80},
    {"c508_from_file", Chip::c508, ":0203FE002A0C\r\n", false, false,
     "    code ----- [  512] step\n" + from_file, 0x0C2A},
    {"c509_word_at_1FF_is_no_calibration", Chip::c509, ":0203FE002A0C\r\n", false, false,
     "    code ----- [  512] step\n", 0xFFFF},
};

INSTANTIATE_TEST_SUITE_P(Mova509, CalibrationWord, testing::ValuesIn(calibration_cases),
                         test::CaseName());

}  // namespace
}  // namespace mova
