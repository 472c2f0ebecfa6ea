// mova509's command line and the checks before any chip operation, run as a
// user runs the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c509/chip_table.h"
#include "tests/c509/c509_blackbox.h"

namespace mova::test::c509 {
namespace {

// The parts /p takes, as its refusal lists them: every row's name.
const std::string part_list = [] {
  std::string list;
  for (const mova::c509::ChipRow* row : mova::c509::chip_rows) {
    list += (list.empty() ? "" : ", ") + std::string(row->name);
  }
  return list;
}();

struct MessageCase {
  std::vector<std::string> args;
  std::vector<std::string> lines;  // printed after the banner
  std::string err = "";            // the whole of stderr
};

// Faults found while parsing: every argument is examined, then the run ends
// before any file is opened.
TEST(Mova509CommandLine, ParseFaultsPrintEveryMessageAndOpenNothing) {
  const MessageCase cases[] = {
      {{"/8", "/8", "prog"}, {"８オプションが重複しています！"}},
      {{"/c", "C25", "prog"}, {"Ｃオプションに値が有りません", "ファイル名が複数有ります！"}},
      {{"/c1234", "prog"}, {"Ｃオプションの値の桁が多すぎます"}},
      {{"/c12x", "prog"}, {"Ｃオプションに１６進数値以外が有ります"}},
      {{"/c123G", "prog"}, {"Ｃオプションに１６進数値以外が有ります"}},
      {{"/c123", "/v", "prog"}, {"ｖオプションが重複しています！"}},
      // The value is not parsed once /c is refused.
      {{"/v", "/c12x", "prog"}, {"Ｃオプションが重複しています！"}},
      {{"/x", "/y", "prog"}, {"無効なオプションが有ります！", "無効なオプションが有ります！"}},
      {{"/"}, {"無効なオプションが有ります！"}},
      {{"a", "b"}, {"ファイル名が複数有ります！"}},
      {{"a", "abcdefghi.hex"},
       {"ファイル名が複数有ります！", "ファイル名に誤りが有ります！"},
       "mova509: abcdefghi.hex: 拡張子の前が８文字より長い名前です。名前は拡張子の前が８文字まで、全体で１３文字までです\n"},
      // One chip per run, by /8 or by /p; /p names a part of the table.
      {{"/8", "/p12c509", "prog"}, {"Ｐオプションが重複しています！"}},
      {{"/p12c508", "/8", "prog"}, {"８オプションが重複しています！"}},
      {{"/p12c508", "/pic12c508", "prog"}, {"Ｐオプションが重複しています！"}},
      {{"/p16f84", "prog"}, {"Ｐオプションの品名が有りません（" + part_list + " のどれかです）！"}},
      {{"/p", "prog"}, {"Ｐオプションの品名が有りません（" + part_list + " のどれかです）！"}},
  };
  for (const MessageCase& c : cases) {
    ChipDir scratch;
    scratch.write("prog.hex", ":00000001FF\r\n");
    const RunResult result = scratch.run_on("none", c.args);
    std::string expected = banner();
    for (const std::string& line : c.lines) expected += line + "\n";
    EXPECT_EQ(result.out, expected) << c.args[0];
    EXPECT_EQ(result.err, c.err) << c.args[0];
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(scratch.files(), (std::vector<std::string>{"mova.ini", "prog.hex"}));
  }
}

// /c, /d, /e, /r and /v exclude each other, in either order; the message
// names the later one.
TEST(Mova509CommandLine, OperationOptionsExcludeEachOtherInBothOrders) {
  const std::vector<std::pair<std::string, std::string>> options = {
      {"/c123", "Ｃオプションが重複しています！"}, {"/d", "Ｄオプションが重複しています！"},
      {"/e", "ｅオプションが重複しています！"},    {"/r", "ｒオプションが重複しています！"},
      {"/v", "ｖオプションが重複しています！"}};
  ChipDir scratch;
  for (const auto& [first, first_message] : options) {
    for (const auto& [second, second_message] : options) {
      const RunResult result = scratch.run_on("none", {first, second, "prog"});
      EXPECT_EQ(result.out, banner() + second_message + "\n") << first << " " << second;
      EXPECT_EQ(result.status, 2);
    }
  }
}

TEST(Mova509CommandLine, WrongArgumentCountShowsTheUsageScreen) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"/8", "/v", "a", "b"}}) {
    ChipDir scratch;
    const RunResult result = scratch.run_on("none", args);
    EXPECT_EQ(result.out, transcript("usage.txt"));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"mova.ini"});
  }
}

struct CheckCase {
  std::vector<std::string> args;
  bool with_hex;      // prog.hex exists
  bool with_ini;      // mova.ini exists
  std::string line;   // the one message after the banner
};

// The checks after parsing stop at the first failure.
TEST(Mova509CommandLine, FileChecksStopAtTheFirstFailure) {
  const CheckCase cases[] = {
      {{"/v"}, true, true, "ファイル名が有りません！"},
      {{"/c123"}, true, true, "ファイル名が有りません！"},
      {{"/8"}, true, true, "ファイル名が有りません！"},
      {{"/r"}, true, true, "ファイル名が有りません！"},
      {{"other"}, true, true, "入力ファイルがオープンできません！"},
      {{"/c5", "other"}, true, true, "入力ファイルがオープンできません！"},
      {{"/r", "prog"}, true, true, "ファイル名が重複しています！"},
      {{"prog"}, true, false, "初期化ファイルがオープンできません！"},
      {{"/d", "prog"}, true, true, "無効なオプションが有ります！"},
      {{"/e", "prog"}, true, true, "無効なオプションが有ります！"},
      {{"/d", "prog"}, true, false, "初期化ファイルがオープンできません！"},
      {{"/e", "/8"}, false, false, "初期化ファイルがオープンできません！"},
  };
  for (const CheckCase& c : cases) {
    ChipDir scratch;
    const std::string hex = ":02000000FF0CF3\r\n:00000001FF\r\n";
    if (c.with_hex) scratch.write("prog.hex", hex);
    if (!c.with_ini) std::filesystem::remove(scratch.file("mova.ini"));
    const RunResult result = scratch.run_on("none", c.args);
    EXPECT_EQ(result.out, banner() + c.line + "\n") << c.args[0] << " " << c.line;
    EXPECT_EQ(result.status, 2);
    if (c.with_hex) {
      EXPECT_EQ(scratch.read("prog.hex"), hex);
    }
  }
}

TEST(Mova509CommandLine, SettingsReadErrorEndsTheRunAfterThePortIsSetUp) {
  ChipDir scratch;
  scratch.write("mova.ini", "1\r2\n");
  const RunResult result = scratch.run_on("none", {"/d"});
  EXPECT_EQ(result.out, banner() + "ＬＦコードが有りません！\n");
  EXPECT_EQ(result.status, 2);
}

// /t combines with everything and runs no chip operation; /r still creates
// its output file first.
TEST(Mova509CommandLine, TimerTestRunsInsteadOfAnyOperation) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/t", "/t"}, std::vector<std::string>{"/8", "/t", "/e"},
        std::vector<std::string>{"/t", "/r", "new"}}) {
    ChipDir scratch;
    const RunResult result = scratch.run_on("none", args, "0\n");
    EXPECT_EQ(result.out, banner() + timer_line(100) + timer_test_intro) << args[1];
    EXPECT_EQ(result.status, 1);
    // The read-out never ran: the file its check created is not left behind.
    EXPECT_FALSE(scratch.exists("new.hex")) << args[1];
  }
}

}  // namespace
}  // namespace mova::test::c509
