// Every file a run refuses says why on stderr, naming the file: the console
// line ("入力ファイルがオープンできません！") tells only that it failed. A
// refused file ends the run before the port starts, so neither the chip's
// image nor the trace is created. Names are shown with their control bytes
// as '?'.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_dir.h"
#include "tests/support/scratch_nodes.h"
#include "tests/support/transcripts.h"

namespace mova::test {
namespace {

namespace fs = std::filesystem;

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  // Makes what stands under the name; returns "" or why it could not.
  std::function<std::string(const ProgramDir&)> make;
  std::string out;  // stdout after the banner
  std::string err;  // the whole of stderr
  bool english = false;
  bool as_nobody = false;  // root reads any file: the run drops to nobody
};

const std::string cannot_open = "入力ファイルがオープンできません！\n";
const std::string bad_name = "ファイル名に誤りが有ります！\n";
const std::string no_lf = "ＬＦコードが有りません！\n";
const std::string only_regular = "です。読めるのは普通のファイルだけです\n";

auto settings(const std::string& content) {
  return [content](const ProgramDir& dir) {
    dir.write("prog.hex", ":020000000428D2\r\n:00000001FF\r\n");
    dir.write("mova.ini", content);
    return std::string();
  };
}

TEST(RefusedFiles, EachSaysWhyAndNothingIsPrepared) {
  const RefusedCase cases[] = {
      {"directory", {"/v", "prog"},
       [](const ProgramDir& dir) {
         fs::create_directory(dir.file("prog.hex"));
         return std::string();
       },
       cannot_open, "movaf84: prog.hex: ディレクトリ" + only_regular},
      {"fifo", {"/v", "prog"}, [](const ProgramDir& dir) { return make_fifo(dir.file("prog.hex")); },
       cannot_open, "movaf84: prog.hex: 名前付きパイプ（ＦＩＦＯ）" + only_regular},
      {"device_link", {"/v", "prog"},
       [](const ProgramDir& dir) {
         const std::string why = make_full_device(dir.file("full"));
         fs::create_symlink("full", dir.file("prog.hex"));
         return why;
       },
       cannot_open, "movaf84: prog.hex: デバイス" + only_regular},
      {"dangling_link", {"/v", "prog"},
       [](const ProgramDir& dir) {
         fs::create_symlink("gone.hex", dir.file("prog.hex"));
         return std::string();
       },
       cannot_open, "movaf84: prog.hex: シンボリックリンクの先が有りません\n"},
      {"unreadable", {"/v", "prog"},
       [](const ProgramDir& dir) {
         dir.write("prog.hex", ":020000000428D2\r\n");
         fs::permissions(dir.file("prog.hex"), fs::perms::none);
         return std::string();
       },
       cannot_open, "movaf84: prog.hex: Permission denied\n", false, true},
      {"missing", {"/v", "prog"}, [](const ProgramDir&) { return std::string(); }, cannot_open,
       "movaf84: prog.hex: No such file or directory\n"},
      {"nine_characters", {"/v", "firmware1"}, [](const ProgramDir&) { return std::string(); },
       bad_name,
       "movaf84: firmware1: 拡張子の前が８文字より長い名前です。名前は拡張子の前が８文字まで、"
       "全体で１３文字までです\n"},
      {"control_bytes_in_the_name", {"/v", "a\x1b[2J"},
       [](const ProgramDir&) { return std::string(); }, cannot_open,
       "movaf84: a?[2J.hex: No such file or directory\n"},
      {"ini_lone_cr", {"/v", "prog"}, settings("100\r"), no_lf,
       "movaf84: mova.ini: １行目の終わりのＣＲの後にＬＦが有りません（行の終わりはＣＲ ＬＦか"
       "ＬＦです）\n"},
      {"ini_utf16", {"/v", "prog"}, settings(std::string("\xFF\xFE" "1\0" "0\0" "0\0" "\r\0\n\0", 12)),
       no_lf,
       "movaf84: mova.ini: ＵＴＦ－１６で保存されたファイルです。ＡＳＣＩＩのテキスト（例えば 100 "
       "とＣＲ ＬＦ）で保存してください\n"},
      {"ini_directory", {"/v", "prog"},
       [](const ProgramDir& dir) {
         dir.write("prog.hex", ":020000000428D2\r\n");
         fs::remove(dir.file("mova.ini"));
         fs::create_directory(dir.file("mova.ini"));
         return std::string();
       },
       "初期化ファイルがオープンできません！\n", "movaf84: mova.ini: ディレクトリ" + only_regular},
      {"directory_in_english", {"/v", "prog"},
       [](const ProgramDir& dir) {
         fs::create_directory(dir.file("prog.hex"));
         return std::string();
       },
       "Cannot open the input file!\n",
       "movaf84: prog.hex: a directory; only a regular file can be read\n", true},
      {"ini_utf16_in_english", {"/v", "prog"},
       settings(std::string("\xFF\xFE" "1\0" "0\0" "0\0" "\r\0\n\0", 12)), "Line has no LF code!\n",
       "movaf84: mova.ini: the file is saved as UTF-16; save it as ASCII text (such as 100 and CR "
       "LF)\n",
       true},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramDir dir(Program::movaf84);
    if (const std::string why = c.make(dir); !why.empty()) {
      std::printf("[ SKIPPED ROW ] %s: %s\n", c.name, why.c_str());
      continue;
    }
    const std::vector<std::string> before = dir.files();
    std::map<std::string, std::string> env = {{"MOVA_TRACE", "trace.vcd"}};
    if (c.english) env["LANGUAGE"] = "en";
    RunSpec spec = movaf84(c.args, env);
    spec.env["MOVA_PORT"] = dir.chip_port("pic16f84");
    if (c.as_nobody) {
      spec.child_setup = [] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
      };
    }
    const RunResult r = dir.run(spec);
    const std::string banner =
        c.english ? "PIC16F84 serial port programmer   version 0.02\n(C) mova contributors\n\n"
                  : f84_banner;
    EXPECT_EQ(r.out, banner + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(dir.files(), before);  // no chip image, no trace
  }
}

// The HEX diagnosis names the file as it can be shown; the summary on the
// console keeps the name as it was typed.
TEST(RefusedFiles, HexDiagnosisShowsTheNamePrintable) {
  ProgramDir dir(Program::mova509);
  dir.write("a\x1b]0;x.hex", ":02000000G428D2\r\n");
  const RunResult r = dir.run_on("pic12c509", {"a\x1b]0;x"}, "1\n");
  EXPECT_EQ(r.out, c509_banner + timer_line(100));
  EXPECT_EQ(r.err,
            "mova509: a?]0;x.hex 1行目: \":02000000G428D2\": 10桁目の 'G' は１６進の数字では"
            "ありません。このレコードのアドレスもワードも読めません。何も書き込みません\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace mova::test
