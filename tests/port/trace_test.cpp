// The line trace of a whole run, and how interruption ends a run.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/support/blackbox.h"
#include "tests/support/transcripts.h"
#include "tests/support/vcd.h"

namespace mova::test {
namespace {

TEST(Trace, TimerTestShowsItsPulsesAndLastsTenSeconds) {
  Scratch dir;
  dir.write("mova.ini", "100\r\n");
  const RunResult r =
      dir.run(movaf84({"/t"}, {{"MOVA_PORT", "sim:chip=none"}, {"MOVA_TRACE", "t.vcd"}}, "1\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  const Vcd vcd = parse_vcd(dir.read("t.vcd"));
  EXPECT_EQ(vcd.timescale, "1 us");
  EXPECT_EQ(vcd.count("vpp", '1') + vcd.count("vpp", '0'), 20);
  EXPECT_EQ(vcd.count("clock", '1'), 1000);
  EXPECT_EQ(vcd.count("clock", '0'), 1000);
  EXPECT_NEAR(static_cast<double>(vcd.last_time), 10e6, 10e6 * 0.01);
  EXPECT_EQ(vcd.final_values(),
            (std::map<std::string, char>{{"clock", '0'}, {"data", '0'}, {"vpp", '0'}, {"data_in", 'x'}}));
}

TEST(Trace, SigintDuringARealtimeRunSwitchesTheLinesOff) {
  Scratch dir;
  dir.write("mova.ini", "100\r\n");
  RunSpec spec = movaf84({"/t"}, {{"MOVA_PORT", "sim:chip=none,realtime"}, {"MOVA_TRACE", "t.vcd"}},
                         "1\n");
  spec.signal = SIGINT;
  spec.signal_after_output = "[ 0 ]\r";
  spec.signal_after_ms = 250;
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, "movaf84: stopped by signal 2 (Interrupt); programmer lines switched off\n");
  const Vcd vcd = parse_vcd(dir.read("t.vcd"));
  const auto last = vcd.final_values();
  EXPECT_EQ(last.at("clock"), '0');
  EXPECT_EQ(last.at("data"), '0');
  EXPECT_EQ(last.at("vpp"), '0');
  EXPECT_GT(vcd.count("vpp", '1'), 0) << "the test had started";
  EXPECT_LT(vcd.last_time, 5'000'000u);
}

TEST(Trace, ClosedOutputPipeEndsTheRunAsSigpipe) {
  Scratch dir;
  dir.write("mova.ini", "100\r\n");
  // A reader that stops at the timer test's title closes the program's
  // output while the test still runs (the port is open by then).
  dir.write("in", "1\n");
  RunSpec spec;
  spec.program = "/bin/sh";
  // Appended piece by piece: GCC 12 in Release takes "(" + std::string&& for
  // an overlapping memcpy (-Wrestrict, a known false positive).
  std::string pipeline = "(";
  pipeline += movaf84_path();
  pipeline += " /t < in; echo $? > status) | grep -q タイマーテスト";
  spec.args = {"-c", pipeline};
  spec.env = {{"MOVA_PORT", "sim:chip=none,realtime"}, {"MOVA_TRACE", "t.vcd"}};
  const RunResult r = dir.run(spec);
  EXPECT_EQ(dir.read("status"), "141\n");
  // The stop is told once: a closed pipe is no write error on top of it.
  EXPECT_EQ(r.err, "movaf84: stopped by signal 13 (Broken pipe); programmer lines switched off\n");
  const auto last = parse_vcd(dir.read("t.vcd")).final_values();
  EXPECT_EQ(last.at("vpp"), '0');
}

}  // namespace
}  // namespace mova::test
