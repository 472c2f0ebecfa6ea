// The simulated chip outlives the process that drives it, as a real chip
// outlives the program that wrote it: every word a process of the command
// wrote is in the image when mova-vport ends, however that process ended
// and whichever process it was.
#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

using test::PrintTo;

struct EndingCase {
  const char* name;
  std::vector<std::string> before;  // steps before the word is written
  std::string ending;               // the step that ends the process that wrote it
  int status;
  std::string out_after;            // what the probe prints after the word
  const char* summary;
};

class ChipOutlives : public ::testing::TestWithParam<EndingCase> {};

TEST_P(ChipOutlives, TheWrittenWordIsInTheImage) {
  const EndingCase& c = GetParam();
  VportDir dir;
  std::vector<std::string> steps = {"open"};
  steps.insert(steps.end(), c.before.begin(), c.before.end());
  for (const std::string& step : one_word_written()) steps.push_back(step);
  steps.push_back(c.ending);
  const RunResult r =
      dir.run(under_vport({"--chip=pic16f84", "--image=chip.hex", "--clock=virtual", "--strict"},
                          probe(steps)));
  EXPECT_EQ(r.status, c.status);
  EXPECT_NE(r.out.find("fetch: 0x1234\n" + c.ending + ": now\n" + c.out_after), std::string::npos)
      << r.out;
  expect_timed_text(r.err, c.summary);
  expect_f84_image(dir.read("chip.hex"), {{0, 0x1234}});
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"chip.hex", "mova.ini"}));
}

// Without a close, the port still counts as open until the process ended.
const char* const killed_summary =
    "mova-vport: 119 modem-control calls, 119 line changes (by 103 calls), 16 line reads, 10353 "
    "us with the port open, 0 protocol violations, virtual clock (sleeps asked for 10000 us)\n";

INSTANTIATE_TEST_SUITE_P(
    Vport, ChipOutlives,
    ::testing::Values(
        EndingCase{"exit", {}, "end:exit", 0, "",
                   "mova-vport: 119 modem-control calls, 120 line changes (by 103 calls), 16 "
                   "line reads, 10353 us with the port open, 0 protocol violations, virtual "
                   "clock (sleeps asked for 10000 us)\n"},
        EndingCase{"underscore_exit", {}, "end:_exit", 0, "", killed_summary},
        EndingCase{"sigterm", {}, "end:TERM", 128 + SIGTERM, "", killed_summary},
        EndingCase{"sigint", {}, "end:INT", 128 + SIGINT, "", killed_summary},
        EndingCase{"sigkill", {}, "end:KILL", 128 + SIGKILL, "", killed_summary},
        // The port opened by the parent, the word written by its child.
        EndingCase{"forked_child", {"fork"}, "end:_exit", 0, "fork: the child ended\n",
                   "mova-vport: 119 modem-control calls, 119 line changes (by 103 calls), 16 "
                   "line reads, 10353 us with the port open, 0 protocol violations, virtual "
                   "clock (sleeps asked for 10000 us)\n"}),
    CaseName());

// A second process of the command sees what the first one wrote, as the
// same chip in the same socket.
TEST(ChipOutlives, ALaterProcessReadsWhatAKilledOneWrote) {
  VportDir dir;
  const std::string probe_command = probe_path() + " " + port_path;
  std::string script = probe_command + " open";
  for (const std::string& step : one_word_written()) script += " " + step;
  script += " end:KILL; " + probe_command + " open enter cmd:4 fetch close";
  RunSpec spec;
  spec.program = vport_path();
  spec.args = {"--chip=pic16f84", "--clock=virtual", "--", "/bin/sh", "-c", script};
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with("open: ok\nenter: ok\ncmd:4: ok\nfetch: 0x1234\nclose: ok\n"))
      << r.out;
  EXPECT_EQ(dir.files(), std::vector<std::string>{"mova.ini"});
}

}  // namespace
}  // namespace mova::test::vport
