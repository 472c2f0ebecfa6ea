// The trace and the chip image never replace a file that another program
// put under their names during the run: that file is left as it is, and the
// run ends with status 3. A new image is locked from the start, so that a
// second run on the same new name is refused before it starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "tests/support/case_name.h"
#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

using test::PrintTo;

// A shell command under mova-vport, in the scratch folder.
RunSpec shell_under_vport(std::vector<std::string> options, const std::string& script) {
  RunSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", script};
  return under_vport(std::move(options), spec);
}

std::string probe_command() { return probe_path() + " " + port_path; }

std::string without_summary(const std::string& err) {
  static const std::regex summary("mova-vport: [0-9]+ modem-control call.*\n");
  return std::regex_replace(err, summary, "");
}

// {PATH} in a refusal stands for the trace's whole path.
std::string with_path(std::string text, const std::string& path) {
  const std::size_t at = text.find("{PATH}");
  if (at != std::string::npos) text.replace(at, 6, path);
  return text;
}

struct TraceCase {
  const char* name;
  bool old_trace;      // an older trace is under the name at the start
  std::string script;  // what the command does, $P being the probe on the port
  int status;
  std::string err;  // stderr without the summary
  bool theirs_kept;  // the name holds the command's "theirs\n" at the end
};

class TraceKept : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceKept, OnlyTheFileFoundOrTheRunsOwnIsReplaced) {
  const TraceCase& c = GetParam();
  VportDir dir;
  if (c.old_trace) dir.write("lines.vcd", "$date old $end\n");
  const std::string script = "P='" + probe_command() + "'; " + c.script;
  const RunResult r =
      dir.run(shell_under_vport({"--chip=pic16f84", "--clock=virtual", "--trace=lines.vcd"}, script));
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(without_summary(r.err), with_path(c.err, dir.file("lines.vcd").string()));
  if (c.theirs_kept) {
    EXPECT_EQ(dir.read("lines.vcd"), "theirs\n");
  } else {
    EXPECT_TRUE(dir.read("lines.vcd").starts_with("$version")) << dir.read("lines.vcd");
    EXPECT_EQ(dir.read("lines.vcd").find("old"), std::string::npos) << "the new trace is there";
  }
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"lines.vcd", "mova.ini"}));
}

const char* const trace_refused =
    "mova-vport: --trace=lines.vcd: the trace cannot be written (File exists); "
    "{PATH} is left as it was\n";

INSTANTIATE_TEST_SUITE_P(
    Vport, TraceKept,
    ::testing::Values(
        // The command's own read-out under the new trace's name.
        TraceCase{"made_by_the_command", false,
                  "echo theirs > lines.vcd; $P open set:- close >/dev/null", 3, trace_refused,
                  true},
        TraceCase{"old_trace_replaced_by_the_command", true,
                  "rm lines.vcd; echo theirs > lines.vcd; $P open set:- close >/dev/null", 3,
                  trace_refused, true},
        TraceCase{"old_trace", true, "$P open set:- close >/dev/null", 0, "", false},
        // Two processes of the run, one after the other: the second trace
        // replaces the first, which the run wrote itself.
        TraceCase{"two_processes", false,
                  "$P open set:- close >/dev/null; $P open set:- close >/dev/null", 0, "", false}),
    CaseName());

// A second run on the same new image while the first holds it is refused
// before its command starts; the first run's chip is saved.
TEST(NewImageKept, IsLockedFromTheStart) {
  VportDir dir;
  std::string script = "P='" + probe_command() + "'; $P open";
  for (const std::string& step : one_word_written()) script += " " + step;
  script += " close >/dev/null; " + vport_path() +
            " --chip=pic16f84 --image=new.hex --path=/dev/ttyMOVA1 -- /bin/true; echo second=$?";
  const RunResult r = dir.run(shell_under_vport(
      {"--chip=pic16f84", "--image=new.hex", "--clock=virtual"}, script));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "second=3\n");
  EXPECT_NE(r.err.find("new.hex is in use by another run"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("note:"), std::string::npos) << "the outer run's guards hold: " << r.err;
  expect_f84_image(dir.read("new.hex"), {{0, 0x1234}});
}

// A file the command writes under a new image's name is left as it wrote
// it, and the chip it drove is not saved over it: status 3, and a line.
TEST(NewImageKept, AFileTheCommandWroteThereIsLeft) {
  VportDir dir;
  std::string script = "P='" + probe_command() + "'; $P open";
  for (const std::string& step : one_word_written()) script += " " + step;
  script += " close >/dev/null; echo theirs > new.hex";
  const RunResult r = dir.run(shell_under_vport(
      {"--chip=pic16f84", "--image=new.hex", "--clock=virtual"}, script));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(without_summary(r.err),
            "mova-vport: the simulated chip was not saved: the chip image new.hex was changed by "
            "another program during the run, and is left as that program left it\n");
  EXPECT_EQ(dir.read("new.hex"), "theirs\n");
}

// A new image the chip was never used for is not left behind.
TEST(NewImageKept, AnUnusedOneIsTakenAwayAgain) {
  VportDir dir;
  const RunResult r = dir.run(shell_under_vport(
      {"--chip=pic16f84", "--image=new.hex"}, "test -f new.hex && echo held"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "held\n");
  EXPECT_EQ(dir.files(), std::vector<std::string>{"mova.ini"});
}

}  // namespace
}  // namespace mova::test::vport
