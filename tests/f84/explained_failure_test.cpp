// A failed run says what explains it: a file whose EEPROM value is wider
// than the chip's byte fails by its own fault, with a chip in the socket,
// so no line says the socket may be empty; a verify of a code-protected
// chip says the protection hides program memory. Whole stdout, stderr and
// status, in Japanese and English, and the chip cell by cell.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/f84/f84_blackbox.h"
#include "tests/support/case_name.h"

namespace mova::test::f84 {
namespace {

struct ExplainedCase {
  std::string name;  // and the transcripts explained/<name>_<ja|en>.txt
  std::vector<std::string> before;  // a burn that sets the chip up, answered 1
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string err_ja;
  std::string err_en;
};

using test::PrintTo;

class ExplainedFailure : public testing::TestWithParam<std::tuple<ExplainedCase, bool>> {};

TEST_P(ExplainedFailure, SaysWhatExplainsIt) {
  const auto& [c, english] = GetParam();
  ChipDir dir({"cp_on.hex"});
  // One data byte 0x1FF at 0x2100: wider than the EEPROM's 8 bits.
  dir.write("wide.hex", ":02420000FF01BC\r\n:00000001FF\r\n");
  dir.run_on("pic16f84", {"/t"}, "0\n");  // makes the image of a new chip
  if (!c.before.empty()) {
    ASSERT_EQ(dir.run_on("pic16f84", c.before, "1\n").status, 0);
  }
  const std::string before = dir.read("chip.hex");
  std::map<std::string, std::string> env;
  if (english) env["LANGUAGE"] = "en";
  const RunResult r = dir.run_on("pic16f84", c.args, c.input, "", env);
  expect_file(r.out, "transcripts/explained/" + c.name + (english ? "_en" : "_ja") + ".txt");
  EXPECT_EQ(r.err, english ? c.err_en : c.err_ja);
  EXPECT_EQ(r.status, c.status);
  // The burn erased a blank chip and wrote 0xFF where it was: no cell moved.
  EXPECT_EQ(dir.read("chip.hex"), before);
}

const ExplainedCase explained_cases[] = {
    {"eeprom_wider_than_a_byte", {}, {"wide"}, "1\n", 1, "", ""},
    {"protected_verify", {"cp_on"}, {"/v", "cp_on"}, "", 1,
     "movaf84: チップはコードプロテクトされています（コンフィグワード 0x0001）：プログラムメモリは "
     "0 と読め、ファイルと比べられません\n",
     "movaf84: the chip is code-protected (configuration word 0x0001): its program memory reads 0 "
     "and cannot be compared with the file\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExplainedFailure,
                         testing::Combine(testing::ValuesIn(explained_cases), testing::Bool()),
                         CaseInLanguageName());

}  // namespace
}  // namespace mova::test::f84
