// mova-vport's own status and its start: the command's status, but at least
// 3 when the chip image or the trace could not be saved; 2 for a fault of
// its own command line or paths; no crash on a bad TMPDIR, a deleted
// current directory or a bad pointer; nothing left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/case_name.h"
#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

using test::PrintTo;

// The command removes the folder that the image or the trace would be saved
// in, as when a disk goes away: the save fails, and mova-vport says so.
struct LostFolderCase {
  const char* name;
  bool image_exists;
  std::vector<std::string> options;
  std::vector<std::string> steps;
  std::string err;
};

class LostFolder : public ::testing::TestWithParam<LostFolderCase> {};

TEST_P(LostFolder, TheRunEndsWithThree) {
  const LostFolderCase& c = GetParam();
  VportDir dir;
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  if (c.image_exists) {
    ASSERT_EQ(dir.run(under_vport({"--chip=pic16f84", "--image=sub/chip.hex"},
                                  probe({"open", "set:-", "close"})))
                  .status,
              0);
  }
  std::vector<std::string> options = {"--chip=pic16f84", "--clock=virtual"};
  options.insert(options.end(), c.options.begin(), c.options.end());
  const RunResult r = dir.run(under_vport(options, probe(c.steps)));
  EXPECT_EQ(r.status, 3);
  // The trace is kept by its whole path, whatever folder the command is in.
  expect_timed_text(std::regex_replace(r.err, std::regex(dir.path().string() + "/"), ""), c.err);
  EXPECT_EQ(dir.files(), std::vector<std::string>{"mova.ini"});
}

std::vector<std::string> word_then_lost() {
  std::vector<std::string> steps = {"open"};
  for (const std::string& step : one_word_written()) steps.push_back(step);
  steps.insert(steps.end(), {"run:rm -r sub", "close"});
  return steps;
}

const char* const word_summary =
    "mova-vport: 119 modem-control calls, 120 line changes (by 103 calls), 16 line reads, 10353 "
    "us with the port open, 0 protocol violations, virtual clock (sleeps asked for 10000 us)\n";

INSTANTIATE_TEST_SUITE_P(
    Vport, LostFolder,
    ::testing::Values(
        LostFolderCase{"new_image", false, {"--image=sub/chip.hex"}, word_then_lost(),
                       std::string("mova-vport: the simulated chip was not saved: the chip image "
                                   "sub/chip.hex cannot be created: No such file or directory; "
                                   "nothing was written there\n") +
                           word_summary},
        LostFolderCase{"existing_image", true, {"--image=sub/chip.hex"}, word_then_lost(),
                       std::string("mova-vport: the simulated chip was not saved: the chip image "
                                   "sub/chip.hex keeps its old contents: the new image cannot "
                                   "be written: No such file or directory\n") +
                           word_summary},
        LostFolderCase{"trace", false, {"--trace=sub/lines.vcd"},
                       {"open", "set:-", "run:rm -r sub", "close"},
                       "mova-vport: --trace=sub/lines.vcd: the trace cannot be written (No such "
                       "file or directory); sub/lines.vcd is left as it was\n"
                       "mova-vport: 1 modem-control call, 2 line changes (by 1 call), 0 line "
                       "reads, 0 us with the port open, 0 protocol violations, virtual clock "
                       "(sleeps asked for 0 us)\n"}),
    CaseName());

// A closed pipe on stderr (mova-vport ... 2>&1 | head -1) changes nothing:
// the status is the command's, and no temporary folder is left anywhere.
TEST(VportStatus, ClosedStderrKeepsTheCommandsStatus) {
  VportDir dir;
  ASSERT_EQ(::mkdir(dir.file("tmp").c_str(), 0755), 0);
  RunSpec spec = under_vport({"--chip=pic16f84"}, probe({"open", "set:-", "close", "end:exit"}));
  spec.env["TMPDIR"] = dir.file("tmp").string();
  spec.child_setup = [] {
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(125);
    ::close(ends[0]);
    ::dup2(ends[1], 2);
    ::close(ends[1]);
  };
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "open: ok\nset:-: ok\nclose: ok\nend:exit: now\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
}

// TMPDIR is never needed: empty, missing or a file, the run goes as always.
TEST(VportStatus, AnyTmpdirRunsAsAlways) {
  for (const char* tmpdir : {"", "/nonexistent-mova-tmp", "mova.ini"}) {
    VportDir dir;
    RunSpec spec = under_vport({"--chip=pic16f84"}, probe({"open", "set:-", "close"}));
    spec.env["TMPDIR"] = tmpdir;
    const RunResult r = dir.run(spec);
    EXPECT_EQ(r.status, 0) << tmpdir;
    EXPECT_EQ(r.out, "open: ok\nset:-: ok\nclose: ok\n") << tmpdir;
    EXPECT_TRUE(r.err.starts_with("mova-vport: 1 modem-control call, 2 line changes")) << r.err;
    EXPECT_EQ(dir.files(), std::vector<std::string>{"mova.ini"}) << tmpdir;
  }
}

// A relative --image= or --trace= in a current directory that was deleted:
// a clear message and status 2, never an abort.
TEST(VportStatus, DeletedCurrentDirectoryIsAFaultOfThePaths) {
  for (const char* option : {"--image=chip.hex", "--trace=lines.vcd"}) {
    VportDir dir;
    RunSpec spec = under_vport({"--chip=pic16f84", option}, probe({"open", "close"}));
    const std::string gone = dir.file("gone").string();
    spec.child_setup = [gone] {
      if (::mkdir(gone.c_str(), 0755) != 0 || ::chdir(gone.c_str()) != 0 ||
          ::rmdir(gone.c_str()) != 0) {
        ::_exit(125);
      }
    };
    const RunResult r = dir.run(spec);
    EXPECT_EQ(r.status, 2) << option;
    EXPECT_EQ(r.out, "") << option;
    EXPECT_EQ(r.err, std::string("mova-vport: ") + option +
                         ": the current directory cannot be found (No such file or directory), "
                         "and a relative name needs it\n");
    EXPECT_EQ(dir.files(), std::vector<std::string>{"mova.ini"}) << option;
  }
}

// An address that is not the caller's fails with EFAULT, as a driver's
// ioctl does, and the run goes on.
TEST(VportStatus, BadPointerIsEfault) {
  VportDir dir;
  const RunResult r = dir.run(
      under_vport({"--chip=pic16f84", "--clock=virtual"},
                  probe({"open", "badget", "badset", "set:-", "get", "close"})));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "open: ok\nbadget: EFAULT\nbadset: EFAULT\nset:-: ok\nget: -\nclose: ok\n");
}

}  // namespace
}  // namespace mova::test::vport
