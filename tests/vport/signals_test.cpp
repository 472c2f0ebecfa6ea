// mova-vport and its command's signals: an ignored signal stays ignored, the
// job stops and continues as one, a signal that ends the command ends
// mova-vport with its summary, and the command hears mova-vport's death.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

const char* const unopened_summary =
    "mova-vport: 0 modem-control calls, 0 line changes (by 0 calls), 0 line reads, 0 us with the "
    "port open, 0 protocol violations; the command never opened the port\n";

// nohup, trap '' TERM: what was ignored stays ignored for the command.
TEST(VportSignals, IgnoredSignalsStayIgnored) {
  VportDir dir;
  RunSpec spec = under_vport({}, probe({"ignored:HUP", "ignored:TERM", "ignored:INT"}));
  spec.child_setup = [] {
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
  };
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ignored:HUP: yes\nignored:TERM: yes\nignored:INT: no\n");
  EXPECT_EQ(r.err, unopened_summary);
}

// The command stops: mova-vport stops with it, so the shell sees the job
// stopped; continuing mova-vport continues the command.
TEST(VportSignals, StopsAndContinuesWithItsCommand) {
  VportDir dir;
  RunSpec spec = under_vport({}, probe({"stop", "ignored:INT"}));
  spec.signal = SIGCONT;
  spec.signal_after_output = "stop: stopping\n";
  // Time for mova-vport to see its command stop and stop itself.
  spec.signal_after_ms = 1000;
  spec.timeout_ms = 30000;
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "stop: stopping\nstop: continued\nignored:INT: no\n");
  EXPECT_EQ(r.err, unopened_summary);
}

// SIGTSTP sent to mova-vport goes on to the command; movaf84 ends on it,
// and mova-vport ends with the same status and its summary.
TEST(VportSignals, CommandThatEndsOnTstpEndsTheRun) {
  VportDir dir;
  dir.write("small.hex", test_file("f84/fixtures/small.hex"));
  RunSpec spec = under_vport({"--chip=pic16f84"}, movaf84({"small"}, {}, "1\n"));
  spec.env.erase("MOVA_PORT");
  spec.signal = SIGTSTP;
  spec.signal_after_output = "プログラムコード書き込み";
  spec.signal_after_ms = 50;
  spec.timeout_ms = 60000;
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 128 + SIGTSTP);
  // (Stopped in the middle of a word, the chip notes that write lost first.)
  const std::string stop = "movaf84: stopped by signal 20 (Stopped); programmer lines switched off\n";
  const std::size_t at = r.err.find(stop);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_TRUE(r.err.substr(at + stop.size()).starts_with("mova-vport: ")) << r.err;
}

// mova-vport killed outright: its command hears a hang-up at once, as from
// a terminal that went away, instead of programming on unseen.
TEST(VportSignals, CommandHearsMovaVportDie) {
  VportDir dir;
  RunSpec spec;
  spec.program = vport_path();
  spec.args = {"--", "/bin/sh", "-c",
               "trap 'echo hup > hup.txt; exit 1' HUP; echo ready; i=0; "
               "while [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done"};
  spec.signal = SIGKILL;
  spec.signal_after_output = "ready\n";
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 128 + SIGKILL);
  for (int wait = 0; wait < 100 && !dir.exists("hup.txt"); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(dir.exists("hup.txt")) << "the command never heard a hang-up";
  EXPECT_EQ(dir.read("hup.txt"), "hup\n");
}

}  // namespace
}  // namespace mova::test::vport
