// Both programs at the edges of everyday Linux use: closed or full standard
// streams, files that are not regular files, names that are paths, signals
// the parent ignored, images and traces that cannot be saved. Each run is
// compared whole with the same run where nothing is in the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/f84/f84_blackbox.h"
#include "tests/support/blackbox.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_nodes.h"
#include "tests/support/socket_notes.h"
#include "tests/support/transcripts.h"
#include "tests/support/vcd.h"

namespace mova::test {
namespace {

namespace fs = std::filesystem;
using test::PrintTo;

const std::string chip_port = "sim:chip=pic16f84,image=chip.hex,strict";
const std::string realtime_port = chip_port + ",realtime";

std::map<std::string, std::string> on_chip(const std::string& port = chip_port) {
  return {{"MOVA_PORT", port}};
}

// A directory with mova.ini, small.hex (a short program with ID words,
// configuration word and data) and a chip image, as after the first run.
class Bench : public f84::ChipDir {
 public:
  Bench() : ChipDir({"small.hex"}) {
    const RunResult blank = run(movaf84({"/v", "small"}, on_chip()));
    EXPECT_EQ(blank.status, 1) << "a blank chip does not verify";
  }
};

// The file limit of the child: writes beyond it fail with EFBIG instead of
// killing it with SIGXFSZ.
std::function<void()> file_size_limit(rlim_t bytes) {
  return [bytes] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
}

// Test files left beside the final names would show a temporary file that
// was not cleaned up.
std::vector<std::string> with(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// What a programming run of small.hex prints.
std::string programming_transcript() { return test_file("f84/transcripts/erase_program_half_1.txt"); }

// 1: with a standard stream closed, a file the run opens must not become
// that descriptor and take the console's text. The slow port (the virtual
// port with every modem-control call taking 1 ms) makes the run warn on
// stderr after the read-out file is open.
TEST(EverydayUse, ClosedStandardStreamNeverReceivesAFile) {
  const std::string port = "sim:chip=pic16f84a,strict";
  Scratch reference;
  reference.write("mova.ini", "100\r\n");
  ASSERT_EQ(reference.run(movaf84({"/a", "/r", "out"}, on_chip(port))).status, 0);
  struct Closed {
    const char* name;
    int fd;
    bool slow_port;
  };
  for (const Closed c : {Closed{"stdin", 0, false}, Closed{"stdout", 1, false},
                         Closed{"stderr", 2, false}, Closed{"stderr_slow_port", 2, true}}) {
    Scratch dir;
    dir.write("mova.ini", "100\r\n");
    RunSpec spec = movaf84({"/a", "/r", "out"}, on_chip(port));
    spec.child_setup = [fd = c.fd] { ::close(fd); };
    if (c.slow_port) {
      spec.program = MOVA_VPORT_PATH;
      spec.args = {"--chip=pic16f84a", "--latency=1000", "--clock=virtual", "--", "/bin/sh", "-c",
                   "exec \"$0\" /a /r out 2>&-", movaf84_path()};
      spec.env.clear();
      spec.child_setup = nullptr;
    }
    const RunResult r = dir.run(spec);
    EXPECT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_EQ(dir.read("out.hex"), reference.read("out.hex")) << c.name;
    EXPECT_EQ(dir.files(), with({"mova.ini", "out.hex"})) << c.name;
  }
}

// 2: the chip's new image cannot be written back: the run says the chip was
// not saved and ends with status 3, the old image intact.
TEST(EverydayUse, ChipImageThatCannotBeSavedEndsWithStatus3) {
  Bench dir;
  const std::string before = dir.read("chip.hex");
  RunSpec spec = movaf84({"small"}, on_chip(), "1\n");
  spec.child_setup = file_size_limit(before.size() / 2);
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.out, programming_transcript());
  EXPECT_EQ(r.err,
            "sim: the simulated chip was not saved: the chip image chip.hex keeps its old "
            "contents: the new image cannot be written: File too large\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(dir.read("chip.hex"), before);
  EXPECT_EQ(dir.files(), with({"chip.hex", "mova.ini", "small.hex"}));
}

// 2: a directory that takes no new file is found before any line moves.
TEST(EverydayUse, ChipImageInADirectoryWithoutWriteAccessIsRefusedAtStart) {
  Bench dir;
  const std::string before = dir.read("chip.hex");
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
  RunSpec spec = movaf84({"small"}, on_chip(), "1\n");
  // Root writes into any directory: the run drops to an ordinary user.
  spec.child_setup = [] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
  };
  const RunResult r = dir.run(spec);
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_EQ(r.out, f84_banner);
  EXPECT_EQ(r.err,
            "movaf84: MOVA_PORT=" + chip_port +
                ": the chip image chip.hex cannot be saved in its directory: Permission denied\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(dir.read("chip.hex"), before);
}

// A special file a row puts in its folder before the run, under the name
// the trace is given, or a regular file that holds no trace.
enum class Node { none, full_device, fifo, text };

struct TraceRefusal {
  const char* name;
  std::vector<std::string> args;
  std::string trace;
  std::string reason;
  Node node = Node::none;
};

class TraceNameThatWouldReplaceAnotherFile : public ::testing::TestWithParam<TraceRefusal> {};

// 3: the trace never takes the place of a file of the run, nor of anything
// that is not a regular file.
TEST_P(TraceNameThatWouldReplaceAnotherFile, IsRefused) {
  const TraceRefusal& c = GetParam();
  Bench dir;
  std::vector<std::string> files_after = {"chip.hex", "mova.ini", "small.hex"};
  if (c.node == Node::text) dir.write(c.trace, "notes\n");
  if (c.node != Node::none && c.node != Node::text) {
    const std::string why = c.node == Node::full_device ? make_full_device(dir.file(c.trace))
                                                        : make_fifo(dir.file(c.trace));
    if (!why.empty()) GTEST_SKIP() << "the row needs its own node: " << why;
  }
  if (c.node != Node::none) files_after.push_back(c.trace);
  const std::string image = dir.read("chip.hex");
  const RunResult r =
      dir.run(movaf84(c.args, {{"MOVA_PORT", chip_port}, {"MOVA_TRACE", c.trace}}, "1\n"));
  const std::string tail =
      c.reason.rfind("names", 0) == 0 ? "; choose another name for the trace\n" : "\n";
  EXPECT_EQ(r.err, "movaf84: MOVA_TRACE=" + c.trace + " " + c.reason + tail);
  EXPECT_EQ(r.out, f84_banner);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(dir.read("small.hex"), test_file("f84/fixtures/small.hex"));
  EXPECT_EQ(dir.read("mova.ini"), "100\r\n");
  EXPECT_EQ(dir.read("chip.hex"), image);
  EXPECT_EQ(dir.files(), with(files_after));
  if (c.node == Node::text) {
    EXPECT_EQ(dir.read(c.trace), "notes\n");
  }
  if (c.node != Node::none && c.node != Node::text) {
    struct stat node {};
    ASSERT_EQ(::lstat(dir.file(c.trace).c_str(), &node), 0);
    EXPECT_EQ(node.st_mode & S_IFMT, c.node == Node::full_device ? S_IFCHR : S_IFIFO);
  }
}

const std::string not_regular = "is not a regular file; a trace only ever replaces a regular file";

const TraceRefusal trace_refusals[] = {
    {"hex_input", {"small"}, "small.hex", "names the HEX file"},
    {"settings", {"small"}, "mova.ini", "names mova.ini"},
    {"image", {"small"}, "chip.hex", "names the chip image"},
    {"image_through_a_path", {"small"}, "./chip.hex", "names the chip image"},
    {"read_out", {"/r", "out"}, "out.hex", "names the read-out file"},
    {"device", {"small"}, "full", not_regular, Node::full_device},
    {"fifo", {"small"}, "pipe", not_regular, Node::fifo},
    {"directory", {"small"}, ".", not_regular},
    {"no_trace", {"small"}, "notes.txt",
     "is a file that holds no trace; a trace only ever replaces an older trace", Node::text},
};
INSTANTIATE_TEST_SUITE_P(EverydayUse, TraceNameThatWouldReplaceAnotherFile,
                         testing::ValuesIn(trace_refusals), CaseName());

// 3: an image that does not exist yet cannot be the trace either.
TEST(EverydayUse, TraceNamedLikeANewImageIsRefusedBeforeTheImageIsMade) {
  f84::ChipDir dir({"small.hex"});
  const RunResult r = dir.run(
      movaf84({"/v", "small"}, {{"MOVA_PORT", "sim:chip=pic16f84,image=new.hex"}, {"MOVA_TRACE", "new.hex"}}));
  EXPECT_EQ(r.err,
            "movaf84: MOVA_TRACE=new.hex names the chip image; choose another name for the trace\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(dir.files(), with({"mova.ini", "small.hex"}));
}

// 3: an existing trace is replaced only by a complete one; a run killed
// outright leaves the old one.
TEST(EverydayUse, ExistingTraceIsReplacedOnlyByACompleteOne) {
  Bench dir;
  dir.write("trace.vcd", "$comment an older trace $end\n");
  RunSpec spec = movaf84({"small"}, {{"MOVA_PORT", realtime_port}, {"MOVA_TRACE", "trace.vcd"}}, "1\n");
  spec.signal = SIGKILL;
  spec.signal_after_output = "プログラムコード書き込み";
  spec.signal_after_ms = 50;
  EXPECT_EQ(dir.run(spec).status, 128 + SIGKILL);
  EXPECT_EQ(dir.read("trace.vcd"), "$comment an older trace $end\n");

  const RunResult r =
      dir.run(movaf84({"/v", "small"}, {{"MOVA_PORT", chip_port}, {"MOVA_TRACE", "trace.vcd"}}));
  // The killed write had erased the chip: the verify reads nothing else.
  EXPECT_EQ(r.err, all_erased_note("movaf84"));
  const std::string trace = dir.read("trace.vcd");
  EXPECT_EQ(trace.rfind("$version mova line trace $end\n", 0), 0u);
  EXPECT_EQ(parse_vcd(trace).final_values().at("vpp"), '0');
}

// 3: a trace that replaces an older one keeps that file's permissions (a
// private trace stays private); a new one gets a new file's under the umask.
// An empty or blank file holds nothing that replacing it could lose.
TEST(EverydayUse, TraceKeepsTheModeOfTheFileItReplaces) {
  struct Row {
    const char* name;
    int old_mode;  // -1: no older trace
    mode_t mode_after;
    std::string old_text = "$comment an older trace $end\n";
  };
  for (const Row& c : {Row{"older_0600", 0600, 0600}, Row{"older_0664", 0664, 0664},
                       Row{"new", -1, 0644}, Row{"empty_older", 0600, 0600, ""},
                       Row{"blank_older", 0640, 0640, " \r\n\t\n"}}) {
    Bench dir;
    if (c.old_mode >= 0) {
      dir.write("trace.vcd", c.old_text);
      ASSERT_EQ(::chmod(dir.file("trace.vcd").c_str(), static_cast<mode_t>(c.old_mode)), 0);
    }
    RunSpec spec = movaf84({"/v", "small"}, {{"MOVA_PORT", chip_port}, {"MOVA_TRACE", "trace.vcd"}});
    spec.child_setup = [] { ::umask(022); };
    const RunResult r = dir.run(spec);
    // A new chip: the verify reads nothing but erased words.
    EXPECT_EQ(r.err, all_erased_note("movaf84")) << c.name;
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("trace.vcd").c_str(), &st), 0) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode_after) << c.name;
    EXPECT_TRUE(dir.read("trace.vcd").starts_with("$version mova line trace $end\n")) << c.name;
  }
}

// 3: MOVA_TRACE set to nothing asks for no trace, as when it is not set.
TEST(EverydayUse, EmptyTraceNameIsNoTrace) {
  Bench dir;
  const RunResult r =
      dir.run(movaf84({"small"}, {{"MOVA_PORT", chip_port}, {"MOVA_TRACE", ""}}, "1\n"));
  EXPECT_EQ(r.out, programming_transcript());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.files(), with({"chip.hex", "mova.ini", "small.hex"}));
}

// 4: a trace that cannot be written is told once, and the run is not a
// success, whether the chip took the file or failed (status 1 becomes 3).
TEST(EverydayUse, TraceThatCannotBeWrittenIsReportedAndFailsTheRun) {
  struct Row {
    const char* name;
    std::string port;
    rlim_t file_limit;  // room for the chip image, not for the trace
    int status_without_trace;
  };
  for (const Row& c : {Row{"chip_programmed", chip_port, 20000, 0},
                       Row{"chip_fails_at_2100H", chip_port + ",fail=0x2100", 10000, 1}}) {
    Bench reference;
    const RunResult untraced = reference.run(movaf84({"small"}, on_chip(c.port), "1\n"));
    EXPECT_EQ(untraced.status, c.status_without_trace) << c.name;
    Bench dir;
    RunSpec spec = movaf84({"small"}, {{"MOVA_PORT", c.port}, {"MOVA_TRACE", "trace.vcd"}}, "1\n");
    spec.child_setup = file_size_limit(c.file_limit);
    const RunResult r = dir.run(spec);
    EXPECT_EQ(r.out, untraced.out) << c.name;
    EXPECT_EQ(r.err,
              "movaf84: MOVA_TRACE=trace.vcd: the trace cannot be written (File too large); "
              "trace.vcd is left as it was\n")
        << c.name;
    EXPECT_EQ(r.status, 3) << c.name;
    EXPECT_EQ(dir.files(), with({"chip.hex", "mova.ini", "small.hex"})) << c.name;
    EXPECT_EQ(dir.read("chip.hex"), reference.read("chip.hex")) << c.name << ": the chip was saved";
  }
}

// 5 and 13: a signal the parent ignored stays ignored (nohup); Ctrl-Z in the
// middle of a write ends the run with the lines low instead of stopping it
// with Vpp on.
TEST(EverydayUse, IgnoredHangupIsKeptAndCtrlZEndsTheRunWithTheLinesLow) {
  Bench reference;
  ASSERT_EQ(reference.run(movaf84({"small"}, on_chip(), "1\n")).status, 0);

  Bench nohup;
  RunSpec spec = movaf84({"small"}, on_chip(realtime_port), "1\n");
  spec.child_setup = [] { signal(SIGHUP, SIG_IGN); };
  spec.signal = SIGHUP;
  spec.signal_after_output = "プログラムコード書き込み";
  spec.signal_after_ms = 50;
  RunResult r = nohup.run(spec);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, programming_transcript());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(nohup.read("chip.hex"), reference.read("chip.hex"));

  Bench stopped;
  spec = movaf84({"small"}, {{"MOVA_PORT", realtime_port}, {"MOVA_TRACE", "trace.vcd"}}, "1\n");
  spec.signal = SIGTSTP;
  spec.signal_after_output = "プログラムコード書き込み";
  spec.signal_after_ms = 50;
  r = stopped.run(spec);
  EXPECT_EQ(r.status, 128 + SIGTSTP);
  // The strict chip also tells of the programming cycle that Vpp cut short.
  const std::string stop_line =
      "movaf84: stopped by signal 20 (Stopped); programmer lines switched off\n";
  ASSERT_GE(r.err.size(), stop_line.size());
  EXPECT_EQ(r.err.substr(r.err.size() - stop_line.size()), stop_line);
  // 14: the progress line is ended before the message. On a loaded machine
  // the signal may come before the first address is shown; the output then
  // ends with the heading's own line end.
  ASSERT_GE(r.out.size(), 2u);
  EXPECT_EQ(r.out.back(), '\n');
  const auto lines = parse_vcd(stopped.read("trace.vcd")).final_values();
  EXPECT_EQ(lines.at("vpp"), '0');
  EXPECT_EQ(lines.at("clock"), '0');
  EXPECT_EQ(lines.at("data"), '0');
  const std::string image = stopped.read("chip.hex");
  EXPECT_EQ(image.substr(image.size() - 13), ":00000001FF\r\n");
}

// 6: the files are checked before the port starts: a missing file creates
// no image and no trace, and is told even without MOVA_PORT.
TEST(EverydayUse, FileChecksComeBeforeThePort) {
  const std::map<std::string, std::string> envs[] = {
      {},
      {{"MOVA_PORT", chip_port}, {"MOVA_TRACE", "trace.vcd"}},
  };
  for (const auto& env : envs) {
    Scratch dir;
    dir.write("mova.ini", "100\r\n");
    const RunResult r = dir.run(movaf84({"/v", "missing"}, env));
    EXPECT_EQ(r.out, f84_banner + "入力ファイルがオープンできません！\n");
    EXPECT_EQ(r.err, "movaf84: missing.hex: No such file or directory\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(dir.files(), with({"mova.ini"}));
  }
}

struct FifoCase {
  const char* name;
  std::vector<std::string> args;
  std::string fifo;
  std::string port;
  std::string out;
  std::string err;
  int status;
};

// 7: a FIFO in place of an input is refused at once instead of blocking the
// run in open().
TEST(EverydayUse, FifoInPlaceOfAFileIsRefusedWithoutWaiting) {
  const FifoCase cases[] = {
      {"hex_file", {"/v", "small"}, "small.hex", chip_port,
       f84_banner + "入力ファイルがオープンできません！\n",
       "movaf84: small.hex: 名前付きパイプ（ＦＩＦＯ）です。読めるのは普通のファイルだけです\n", 2},
      {"settings", {"/v", "small"}, "mova.ini", chip_port,
       f84_banner + "初期化ファイルがオープンできません！\n",
       "movaf84: mova.ini: 名前付きパイプ（ＦＩＦＯ）です。読めるのは普通のファイルだけです\n", 2},
      {"image", {"/v", "small"}, "pipe.img", "sim:chip=pic16f84,image=pipe.img", f84_banner,
       "movaf84: MOVA_PORT=sim:chip=pic16f84,image=pipe.img: the chip image pipe.img is not a "
       "regular file\n",
       3},
  };
  for (const FifoCase& c : cases) {
    f84::ChipDir dir({"small.hex"});
    fs::remove(dir.file(c.fifo));
    ASSERT_EQ(mkfifo(dir.file(c.fifo).c_str(), 0600), 0);
    RunSpec spec = movaf84(c.args, {{"MOVA_PORT", c.port}});
    spec.timeout_ms = 10000;
    const RunResult r = dir.run(spec);
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
  }
}

// 8 and 14: an absolute path is a file name, and refused like any name with
// a directory; an empty name and a name cut inside a character are refused.
TEST(EverydayUse, PathsAndBrokenNamesAreRefusedAsFileNames) {
  const std::vector<std::string> arguments[] = {
      {"/tmp/blink.hex"}, {"/etc/passwd"}, {"/v", "/var/x"}, {"//"},
      {"/r", ""},         {"/r", ".hex"},  {"/r", "a.b\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\xe3\x83\x86"},
  };
  for (const auto& args : arguments) {
    f84::ChipDir dir;
    const RunResult r = dir.run(movaf84(args, on_chip(), "1\n"));
    EXPECT_EQ(r.out, f84_banner + "ファイル名に誤りが有ります！\n") << args.back();
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_EQ(dir.files(), with({"mova.ini"})) << args.back();
  }
}

// 14: a name cut at 13 bytes on a character boundary is taken, and shown as
// typed.
TEST(EverydayUse, NameCutBetweenCharactersIsTaken) {
  f84::ChipDir dir;
  const std::string typed = "a.bc\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\xe3\x83\x86";
  const std::string cut = typed.substr(0, 13);
  dir.write(cut, test_file("f84/fixtures/small.hex"));
  const RunResult r = dir.run(movaf84({"/v", typed}, on_chip()));
  EXPECT_NE(r.out.find("データファイル ------ [ " + cut + " ]\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.status, 1) << "the blank chip does not verify";
}

// 14: in a Shift_JIS locale the name typed (Shift_JIS bytes) is shown as it
// was typed, not converted a second time.
TEST(EverydayUse, ShiftJisNameIsShownAsTyped) {
  const char* locale = "ja_JP.SJIS";
  if (std::setlocale(LC_CTYPE, locale) == nullptr) {
    std::setlocale(LC_CTYPE, "C");
    GTEST_SKIP() << "locale " << locale << " is not installed";
  }
  std::setlocale(LC_CTYPE, "C");
  f84::ChipDir dir;
  const std::string name = "ab\x83\x65\x83\x58\x83\x67.hex";  // "abテスト.hex"
  dir.write(name, test_file("f84/fixtures/small.hex"));
  RunSpec spec = movaf84({"/v", name}, on_chip());
  spec.env["LC_ALL"] = locale;
  const RunResult r = dir.run(spec);
  EXPECT_NE(r.out.find(" [ " + name + " ]\n"), std::string::npos);
  EXPECT_EQ(r.status, 1) << "the blank chip does not verify";
}

// 9: a HEX file that gives no word is no program: nothing reaches the chip.
TEST(EverydayUse, HexFileWithoutAnyWordIsReported) {
  for (const std::string& content : {std::string(""), std::string("; blink\r\n:0200000004282E\r\n"),
                                     std::string("\x7f" "ELF\x02\x01\x01\0\n", 9)}) {
    Bench dir;
    const std::string image = dir.read("chip.hex");
    dir.write("empty.hex", content);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"empty"}, std::vector<std::string>{"/v", "empty"}}) {
      const RunResult r = dir.run(movaf84(args, {{"MOVA_PORT", chip_port}, {"MOVA_TRACE", "t.vcd"}}, "1\n"));
      EXPECT_EQ(r.out, f84_banner + timer_line(100) + "書き込みデータが有りません！\n");
      EXPECT_EQ(r.status, 1);
      const Vcd trace = parse_vcd(dir.read("t.vcd"));
      EXPECT_EQ(trace.final_values().at("vpp"), '0');
      EXPECT_EQ(dir.read("chip.hex"), image);
    }
  }
  Scratch c509;
  c509.write("mova.ini", "100\r\n");
  c509.write("empty.hex", "");
  const RunResult r = c509.run(mova509({"empty"}, {{"MOVA_PORT", "sim:chip=pic12c509,strict"}}, "1\n"));
  EXPECT_EQ(r.out, c509_banner + timer_line(100) + "書き込みデータが有りません！\n");
  EXPECT_EQ(r.status, 1);
}

// 10: a read-out that does not complete leaves no file under the user's
// name, so that the retry is not refused.
TEST(EverydayUse, ReadOutThatDoesNotCompleteLeavesNoFile) {
  Bench dir;
  RunSpec spec = movaf84({"/r", "out"}, on_chip(realtime_port));
  spec.signal = SIGINT;
  spec.signal_after_output = "メモリーリード";
  spec.signal_after_ms = 20;
  EXPECT_EQ(dir.run(spec).status, 130);
  EXPECT_EQ(dir.files(), with({"chip.hex", "mova.ini", "small.hex"}));

  spec = movaf84({"/r", "out"}, on_chip());
  spec.child_setup = file_size_limit(1000);
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out.substr(r.out.size() - std::string("ファイルライトエラー！\n").size()),
            "ファイルライトエラー！\n");
  EXPECT_EQ(dir.files(), with({"chip.hex", "mova.ini", "small.hex"}));

  EXPECT_EQ(dir.run(movaf84({"/r", "out"}, on_chip())).status, 0);
  EXPECT_TRUE(dir.exists("out.hex"));
}

// 11: output to a full disk is told once on stderr; the run is not a success.
TEST(EverydayUse, FullStandardOutputIsReported) {
  Bench dir;
  RunSpec spec = movaf84({"small"}, on_chip(), "1\n");
  spec.child_setup = [] {
    const int full = ::open("/dev/full", O_WRONLY);
    dup2(full, 1);
    ::close(full);
  };
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "movaf84: standard output cannot be written: No space left on device\n");
  EXPECT_EQ(r.status, 1);
}

// 12: an image named through a symbolic link is kept in the link's target;
// the link stays a link.
TEST(EverydayUse, ImageBehindASymbolicLinkIsWrittenToItsTarget) {
  Bench reference;
  ASSERT_EQ(reference.run(movaf84({"small"}, on_chip(), "1\n")).status, 0);

  Bench dir;
  fs::create_directory(dir.file("chips"));
  fs::rename(dir.file("chip.hex"), dir.file("chips/board1.hex"));
  fs::create_symlink("chips/board1.hex", dir.file("chip.hex"));
  const RunResult r = dir.run(movaf84({"small"}, on_chip(), "1\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::is_symlink(dir.file("chip.hex")));
  EXPECT_EQ(dir.read("chips/board1.hex"), reference.read("chip.hex"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("chips")), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace mova::test
