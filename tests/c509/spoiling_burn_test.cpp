// Burns that would spoil a one-time-programmable chip stop before the write
// prompt, with a line that says why: a calibration value (from /c or the
// file) with a 1 where the chip's calibration word holds a 0, and a
// code-protected chip, which takes no more words. A verify of a protected
// chip says that protection hides the words. Whole stdout, stderr and
// status, in Japanese and English, and the chip cell by cell.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/c509/c509_blackbox.h"
#include "tests/support/case_name.h"

namespace mova::test::c509 {
namespace {

struct SpoilCase {
  std::string name;  // and the transcripts spoil/<name>_<ja|en>.txt
  std::string keys;  // further simulator keys
  std::string preset_image;  // an image under images/ in the socket first
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string err_ja;
  std::string err_en;
  bool chip_unchanged = true;
};

using test::PrintTo;

class SpoilingBurn : public testing::TestWithParam<std::tuple<SpoilCase, bool>> {};

TEST_P(SpoilingBurn, StopsBeforeTheWritePrompt) {
  const auto& [c, english] = GetParam();
  ChipDir dir;
  dir.put("prog509.hex", "prog.hex");
  dir.put("prog508.hex", "prog8.hex");
  dir.put("cal509.hex", "cal.hex");
  dir.put("protected.hex", "prot.hex");
  if (!c.preset_image.empty()) dir.write("chip.img", expected_image(c.preset_image));
  // A calibration display reads and writes nothing; it makes the image.
  std::vector<std::string> show = {"/d"};
  if (c.args[0] == "/8") show.insert(show.begin(), "/8");
  dir.run_on("pic12c509", show, "", c.keys);
  const std::string before = dir.read("chip.img");
  std::map<std::string, std::string> env;
  if (english) env["LANGUAGE"] = "en";
  const RunResult r = dir.run_on("pic12c509", c.args, c.input, c.keys, env);
  expect_file(Program::mova509, r.out,
              "transcripts/spoil/" + c.name + (english ? "_en" : "_ja") + ".txt");
  EXPECT_EQ(r.err, english ? c.err_en : c.err_ja);
  EXPECT_EQ(r.status, c.status);
  if (c.chip_unchanged) {
    EXPECT_EQ(dir.read("chip.img"), before);
  }
}

const SpoilCase spoil_cases[] = {
    // The new chip's calibration is 0xC40; 0xC20 over it would read 0xC00.
    {"cal_value_over_chip", "", "", {"/cC20", "prog"}, "1\n", 1,
     "mova509: /c の校正値 0xC20 はチップの校正値 0xC40 の上には書き込めません（EPROM のビットは 1 "
     "から 0 にしか変わらず、0xC00 になります）：何も書き込まずに中止しました。チップの校正値のまま"
     "なら /c を外してください\n",
     "mova509: the calibration value 0xC20 of /c cannot be burned over the chip's 0xC40 (an EPROM "
     "bit only goes from 1 to 0; the word would read 0xC00): stopped, nothing written; leave out /c "
     "to keep the chip's value\n"},
    // Another chip's calibration word in the file.
    {"file_cal_over_chip", "osccal=0xC20", "", {"cal"}, "1\n", 1,
     "mova509: ファイルの校正値 0xC40 はチップの校正値 0xC20 の上には書き込めません（EPROM のビット"
     "は 1 から 0 にしか変わらず、0xC00 になります）：何も書き込まずに中止しました。ファイルから校正"
     "値ワードを除くか、/cXXX でチップの値を与えてください\n",
     "mova509: the file's calibration value 0xC40 cannot be burned over the chip's 0xC20 (an EPROM "
     "bit only goes from 1 to 0; the word would read 0xC00): stopped, nothing written; take the "
     "calibration word out of the file, or give the chip's value with /cXXX\n"},
    // A value that only clears bits can be burned; the chip then holds it.
    {"cal_value_clears_bits", "", "", {"/cC00", "prog"}, "1\n", 0, "", "", false},
    // A protected chip reads its calibration word as 0.
    {"protected_burn_with_c", "", "protected.img", {"/cC20", "prog"}, "1\n", 1,
     "mova509: チップはコードプロテクトされています（コンフィグワード 0x006）：プロテクトされた"
     "ワンタイムＰＲＯＭのチップには二度と書き込めません。何も書き込まずに中止しました\n",
     "mova509: the chip is code-protected (configuration word 0x006): a protected "
     "one-time-programmable chip cannot be programmed again; stopped, nothing written\n"},
    {"protected_burn", "", "protected.img", {"prot"}, "1\n", 1,
     "mova509: チップはコードプロテクトされています（コンフィグワード 0x006）：プロテクトされた"
     "ワンタイムＰＲＯＭのチップには二度と書き込めません。何も書き込まずに中止しました\n",
     "mova509: the chip is code-protected (configuration word 0x006): a protected "
     "one-time-programmable chip cannot be programmed again; stopped, nothing written\n"},
    {"protected_verify", "", "protected.img", {"/v", "prot"}, "", 1,
     "mova509: チップはコードプロテクトされています（コンフィグワード 0x006）：0x040 番地から先の"
     "プログラムメモリは 0 と読め、ファイルと比べられません\n",
     "mova509: the chip is code-protected (configuration word 0x006): its program memory from "
     "0x040 up reads 0 and cannot be compared with the file\n"},
    // /8 on a PIC12C509: its 0x1FF is an erased program word.
    {"c509_read_with_8", "", "", {"/8", "/cC40", "prog8"}, "0\n", 1,
     "mova509: 校正値ワード（0x1FF 番地）が 0xFFF（消去状態）です：ソケットが空か、/8 付きで読んだ "
     "PIC12C509 か、校正値ごと消去した窓付きの品です\n"
     "mova509: 何も書き込まずに中止しました：ソケットのチップを確かめてください（PIC12C509 なら /8 "
     "を外してください）\n",
     "mova509: the calibration word at 0x1FF reads 0xFFF (erased): the socket is empty, or the chip "
     "is a PIC12C509 read with /8, or a windowed part whose calibration was erased with the rest\n"
     "mova509: stopped, nothing written: check the chip in the socket (leave out /8 for a "
     "PIC12C509)\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpoilingBurn,
                         testing::Combine(testing::ValuesIn(spoil_cases), testing::Bool()),
                         CaseInLanguageName());

}  // namespace
}  // namespace mova::test::c509
