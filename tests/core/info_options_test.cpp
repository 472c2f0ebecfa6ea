// --help and --version of both programs: what they print, and that they
// need neither MOVA_PORT nor mova.ini and leave nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "core/package_version.h"
#include "tests/support/blackbox.h"
#include "tests/support/program_dir.h"
#include "tests/support/transcripts.h"

namespace mova::test {
namespace {

struct InfoCase {
  const char* name;
  Program program;
  std::vector<std::string> args;
  std::string out;
  int status;
  std::string err = "";  // the whole of stderr
};

RunSpec spec_for(Program program, const std::vector<std::string>& args) {
  return program == Program::movaf84 ? movaf84(args) : mova509(args);
}

const std::string f84_usage = expected_file(Program::movaf84, "transcripts/usage.txt");
const std::string c509_usage = expected_file(Program::mova509, "transcripts/usage.txt");

// Runs with MOVA_PORT unset in an empty directory: a run that reached the
// port or mova.ini would say so and fail.
TEST(InfoOptions, HelpAndVersionAloneNeedNeitherPortNorSettings) {
  const InfoCase cases[] = {
      {"f84_help", Program::movaf84, {"--help"}, f84_usage, 0},
      {"c509_help", Program::mova509, {"--help"}, c509_usage, 0},
      {"f84_version", Program::movaf84, {"--version"}, "movaf84 (mova) " MOVA_PACKAGE_VERSION "\n", 0},
      {"c509_version", Program::mova509, {"--version"}, "mova509 (mova) " MOVA_PACKAGE_VERSION "\n", 0},
      // Among other arguments they are file names, as any argument that
      // does not begin with '/'.
      {"f84_help_and_name", Program::movaf84, {"--help", "prog"},
       f84_banner + "ファイル名が複数有ります！\n", 2},
      {"c509_version_and_option", Program::mova509, {"/v", "--version"},
       c509_banner + "ファイル名に誤りが有ります！\n", 2,
       "mova509: --version: 拡張子の前が８文字より長い名前です。名前は拡張子の前が８文字まで、全体で１３文字までです\n"},
  };
  for (const InfoCase& c : cases) {
    Scratch dir;
    const RunResult r = dir.run(spec_for(c.program, c.args));
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_TRUE(dir.files().empty()) << c.name;
  }
}

// Output that cannot be written is a failure, not a success; a closed pipe
// stops the program as SIGPIPE does, with one line that says so.
TEST(InfoOptions, UnwritableOutputFails) {
  const std::string full_disk = "movaf84: standard output cannot be written: No space left on device\n";
  const std::string broken_pipe =
      "movaf84: stopped by signal 13 (Broken pipe); programmer lines switched off\n";
  // The child's standard output on a full device, or on a pipe whose reader
  // is gone.
  const std::function<void()> on_full_device = [] {
    const int full = open("/dev/full", O_WRONLY);
    dup2(full, STDOUT_FILENO);
    close(full);
  };
  const std::function<void()> on_closed_pipe = [] {
    int ends[2];
    if (pipe(ends) != 0) _exit(126);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[0]);
    close(ends[1]);
    signal(SIGPIPE, SIG_DFL);
  };
  struct Row {
    const char* argument;
    const char* output;
    const std::function<void()>& setup;
    const std::string& err;
    int status;
  };
  for (const Row& c : {Row{"--help", "full_device", on_full_device, full_disk, 1},
                       Row{"--version", "full_device", on_full_device, full_disk, 1},
                       Row{"--help", "closed_pipe", on_closed_pipe, broken_pipe, 128 + SIGPIPE},
                       Row{"--version", "closed_pipe", on_closed_pipe, broken_pipe, 128 + SIGPIPE}}) {
    Scratch dir;
    RunSpec spec = movaf84({c.argument});
    spec.child_setup = c.setup;
    const RunResult r = dir.run(spec);
    EXPECT_EQ(r.err, c.err) << c.argument << " " << c.output;
    EXPECT_EQ(r.status, c.status) << c.argument << " " << c.output;
  }
}

}  // namespace
}  // namespace mova::test
