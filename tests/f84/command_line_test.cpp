// movaf84's command line, file checks and port start, through the program itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/blackbox.h"
#include "tests/support/transcripts.h"

namespace mova::test {
namespace {

const std::string usage_screen =
    "\n ******* 使用法 ******* \n\n"
    "C:>movaf84 [ｵﾌﾟｼｮﾝ] [ｵﾌﾟｼｮﾝ] [filename]\n"
    "--------------------------------------------------\n"
    "  filename     プログラム書き込み\n"
    "  /v filename  ヴェリファイチェック\n"
    "  /r filename  プログラム読みだし\n"
    "  /e           チップイレーズ\n"
    "  /a\t     Ｆ８４Ａ モード\n"
    "  /c\t     Ｃ８４   モード\n"
    "  /p16f627a    PIC16F627A モード\n"
    "  /p16f628a    PIC16F628A モード\n"
    "  /p16f648a    PIC16F648A モード\n"
    "（デホルトの入力ファイル名は [XXXXXXXX.hex] です）\n"
    "（！ファイルは カレントディレクトリ 内のみです！）\n"
    "--------------------------------------------------\n";

// A simulated port with an empty socket, which lets a run get past the port start to the file
// checks or the timer test.
const std::map<std::string, std::string> sim_port = {{"MOVA_PORT", "sim:chip=none"}};

// Four arguments are one too many. Each of the four would be accepted in a shorter command line,
// so it is their number that brings up the screen; three still reach the parser, as the cases with
// three arguments below show.
TEST(F84CommandLine, UsageScreenForNoneOrTooManyArguments) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "/v", "/a", "/t"}}) {
    // There is no mova.ini here, so the screen must come before the settings are looked for.
    Scratch dir;
    const RunResult r = dir.run(movaf84(args));  // MOVA_PORT unset: the port never starts
    EXPECT_EQ(r.out, f84_banner + usage_screen);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(dir.files().empty());
  }
}

struct ParseCase {
  std::vector<std::string> args;
  std::string messages;
  std::string err = "";  // the whole of stderr: why a file name was refused
};

// Every parse fault is reported, and the run ends after the last argument
// without starting the port or opening a file.
TEST(F84CommandLine, ParseFaultsAreAllReported) {
  const ParseCase cases[] = {
      {{"/x", "/y", "prog"}, "無効なオプションが有ります！\n無効なオプションが有ります！\n"},
      {{"/"}, "無効なオプションが有ります！\n"},
      {{"/a", "/c"}, "Ｃオプションが重複しています！\n"},
      {{"/c", "/a"}, "Ａオプションが重複しています！\n"},
      {{"/a", "/abc", "p"}, "Ａオプションが重複しています！\n"},
      {{"/c", "/C"}, "Ｃオプションが重複しています！\n"},
      {{"/e", "/r"}, "ｒオプションが重複しています！\n"},
      {{"/r", "/v", "p"}, "ｖオプションが重複しています！\n"},
      {{"/v", "/e", "p"}, "ｅオプションが重複しています！\n"},
      {{"/E", "/e"}, "ｅオプションが重複しています！\n"},
      {{"a", "b"}, "ファイル名が複数有ります！\n"},
      {{"abcdefghi"}, "ファイル名に誤りが有ります！\n", "movaf84: abcdefghi: 拡張子の前が８文字より長い名前です。名前は拡張子の前が８文字まで、全体で１３文字までです\n"},
      {{"abcdefghi.hex"}, "ファイル名に誤りが有ります！\n", "movaf84: abcdefghi.hex: 拡張子の前が８文字より長い名前です。名前は拡張子の前が８文字まで、全体で１３文字までです\n"},
      {{"sub/prog.hex"}, "ファイル名に誤りが有ります！\n", "movaf84: sub/prog.hex: ディレクトリを含む名前です。今のディレクトリのファイルの名前だけを書いてください\n"},
      {{"../prog"}, "ファイル名に誤りが有ります！\n", "movaf84: ../prog: ディレクトリを含む名前です。今のディレクトリのファイルの名前だけを書いてください\n"},
      {{"a", "abcdefghi"},
       "ファイル名が複数有ります！\nファイル名に誤りが有ります！\n",
       "movaf84: abcdefghi: 拡張子の前が８文字より長い名前です。名前は拡張子の前が８文字まで、全体で１３文字までです\n"},
      {{"/q", "a", "b"}, "無効なオプションが有ります！\nファイル名が複数有ります！\n"},
  };
  for (const ParseCase& c : cases) {
    Scratch dir;
    dir.write("mova.ini", "100\r\n");
    const RunResult r = dir.run(movaf84(c.args));
    EXPECT_EQ(r.out, f84_banner + c.messages) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"mova.ini"});
  }
}

// Unlike the options above, /t may be given twice, in either case. The run reaches the timer test,
// where the answer 0 ends it with status 1.
TEST(F84CommandLine, RepeatedTimerOptionIsAccepted) {
  Scratch dir;
  dir.write("mova.ini", "100\r\n");
  const RunResult r = dir.run(movaf84({"/t", "/T"}, sim_port, "0\n"));
  EXPECT_EQ(r.out, f84_banner + timer_line(100) + timer_test_intro);
  EXPECT_EQ(r.status, 1);
}

// The files are put in place before the run and must read the same after it; the message is the
// one line expected after the banner.
struct CheckCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;
  std::string message;
};

// The checks after parsing run in their order and the first failure ends the run.
TEST(F84CommandLine, FileChecksInOrder) {
  // Several cases hold two faults at once to fix the order. With neither prog.hex nor mova.ini,
  // the input file is the one reported. For /e prog without mova.ini the settings file is
  // reported, and the surplus name only once mova.ini exists. A name without a dot gets .hex, but
  // "prog." already has its dot, so the prog.hex lying there is not found.
  const CheckCase cases[] = {
      {"verify_needs_a_name", {"/v"}, {{"mova.ini", "100\r\n"}}, "ファイル名が有りません！\n"},
      {"missing_input", {"prog"}, {{"mova.ini", "100\r\n"}}, "入力ファイルがオープンできません！\n"},
      {"input_before_settings", {"prog"}, {}, "入力ファイルがオープンできません！\n"},
      {"read_needs_a_name", {"/r"}, {{"mova.ini", "100\r\n"}}, "ファイル名が有りません！\n"},
      {"read_out_never_overwrites",
       {"/r", "prog"},
       {{"mova.ini", "100\r\n"}, {"prog.hex", "keep me"}},
       "ファイル名が重複しています！\n"},
      {"no_settings_file", {"/e"}, {}, "初期化ファイルがオープンできません！\n"},
      {"erase_takes_no_name_after_settings", {"/e", "prog"}, {}, "初期化ファイルがオープンできません！\n"},
      {"erase_takes_no_name", {"/e", "prog"}, {{"mova.ini", "100\r\n"}}, "無効なオプションが有ります！\n"},
      {"extension_kept_as_given", {"prog."}, {{"mova.ini", "100\r\n"}, {"prog.hex", ":00000001FF\r\n"}},
       "入力ファイルがオープンできません！\n"},
  };
  for (const CheckCase& c : cases) {
    Scratch dir;
    for (const auto& [name, content] : c.files) dir.write(name, content);
    const RunResult r = dir.run(movaf84(c.args, sim_port));
    EXPECT_EQ(r.out, f84_banner + c.message) << c.name;
    EXPECT_EQ(r.status, 2) << c.name;
    // This matters most for the read-out case, where prog.hex must still hold "keep me".
    for (const auto& [name, content] : c.files) EXPECT_EQ(dir.read(name), content) << c.name;
  }
}

// A name that exists as a dangling link cannot be opened for reading, but
// creating the output there would write through the link: refused as well.
TEST(F84CommandLine, ReadOutRefusesADanglingLink) {
  Scratch dir;
  dir.write("mova.ini", "100\r\n");
  std::filesystem::create_symlink(dir.file("elsewhere.txt"), dir.file("prog.hex"));
  const RunResult r = dir.run(movaf84({"/r", "prog"}, sim_port));
  EXPECT_EQ(r.out, f84_banner + "ファイル名が重複しています！\n");
  EXPECT_EQ(r.status, 2);
  // The link's target would exist now if the run had opened prog.hex for writing.
  EXPECT_FALSE(dir.exists("elsewhere.txt"));
}

// The name has 14 characters: eight, the dot and "hexx1". The cut drops the final 1, and the name
// passes without a message although its extension is longer than three characters.
TEST(F84CommandLine, LongExtensionIsCutToThirteenCharacters) {
  Scratch dir;
  dir.write("mova.ini", "100\r\n");
  const RunResult r = dir.run(movaf84({"/t", "/r", "abcdefgh.hexx1"}, sim_port, "0\n"));
  EXPECT_EQ(r.out, f84_banner + timer_line(100) + timer_test_intro);
  // The timer test runs instead of the read-out, so the name was cut (the
  // file was created as "abcdefgh.hexx") but no read-out file is left.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"mova.ini"}));
}

// The error is the whole of stderr, so a change in the wording of a port message must be made here
// too.
struct PortCase {
  const char* name;
  std::map<std::string, std::string> env;
  std::string error;
};

// The run asks for a read-out to a new name because that operation creates a file: if the port
// were started after the output was opened, new.hex could be left behind.
TEST(F84CommandLine, PortSettingFaultsEndWithStatus3BeforeAnyFile) {
  // The text before the first colon selects the backend, so "chip=none" names none at all. Two
  // commas in a row leave an empty key between them. In 2-:4-:2-:3- the first and third entries
  // both claim bit 2, while 2-:4-:0- is one entry short of the four required.
  const PortCase cases[] = {
      {"unset",
       {},
       "movaf84: MOVA_PORT is not set: name the programmer port, as MOVA_PORT=tty:DEVICE for a "
       "serial port or MOVA_PORT=sim:chip=pic16f84a for the simulator\n"},
      {"empty", {{"MOVA_PORT", ""}}, "movaf84: MOVA_PORT= is empty\n"},
      {"no_backend", {{"MOVA_PORT", "chip=none"}},
       "movaf84: MOVA_PORT=chip=none names no backend: write sim:..., tty:PATH or ftdi:DEVICE\n"},
      {"unknown_backend", {{"MOVA_PORT", "usb:x"}},
       "movaf84: MOVA_PORT=usb:x names an unknown backend 'usb' (known: sim, tty, ftdi)\n"},
      {"repeated_key", {{"MOVA_PORT", "sim:chip=none,chip=none"}},
       "movaf84: MOVA_PORT=sim:chip=none,chip=none repeats the key 'chip'\n"},
      {"malformed_key", {{"MOVA_PORT", "sim:chip=none,,realtime"}},
       "movaf84: MOVA_PORT=sim:chip=none,,realtime has a malformed key ''\n"},
      {"tty_without_path", {{"MOVA_PORT", "tty:"}},
       "movaf84: MOVA_PORT=tty: gives no serial port path after tty:\n"},
      // Refused before any USB device is looked for.
      {"ftdi_unknown_key", {{"MOVA_PORT", "ftdi:i:0x0403:0x6001,speed=1"}},
       "movaf84: MOVA_PORT=ftdi:i:0x0403:0x6001,speed=1: unknown key 'speed' for the FT232R "
       "(known: pins)\n"},
      {"ftdi_bad_pins", {{"MOVA_PORT", "ftdi:,pins=2-:4-:2-:3-"}},
       "movaf84: MOVA_PORT=ftdi:,pins=2-:4-:2-:3-: pins= gives bit 2 to two lines\n"},
      {"sim_ft232r_bad_pins", {{"MOVA_PORT", "sim:chip=none,ft232r=2-:4-:0-"}},
       "movaf84: MOVA_PORT=sim:chip=none,ft232r=2-:4-:0-: ft232r= takes four entries "
       "clock:data:vpp:in, each a bit 0-7 and + (ON while high) or - (ON while low), as "
       "2-:4-:0-:3-\n"},
  };
  for (const PortCase& c : cases) {
    Scratch dir;
    dir.write("mova.ini", "100\r\n");
    const RunResult r = dir.run(movaf84({"/r", "new"}, c.env));
    // The banner is already out when the port fails, and the fault itself goes to stderr only.
    EXPECT_EQ(r.out, f84_banner) << c.name;
    EXPECT_EQ(r.err, c.error) << c.name;
    EXPECT_EQ(r.status, 3) << c.name;
    EXPECT_FALSE(dir.exists("new.hex")) << c.name;
  }
}

}  // namespace
}  // namespace mova::test
