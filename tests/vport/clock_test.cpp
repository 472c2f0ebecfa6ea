// The virtual clock: sleeping calls move it by what they ask for at once,
// a wait that reads the clock in a loop ends on time, and the sleeps are
// told at the end. On the wall clock the same calls really wait.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

TEST(VportClock, SleepsAndPollingWaitsPassAtOnceOnTheVirtualClock) {
  VportDir dir;
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = dir.run(under_vport(
      {"--clock=virtual"}, probe({"elapsed", "nanosleep:1000000", "usleep:500000", "select:250000",
                                  "poll:125", "until:3000000", "wait:1000", "elapsed"})));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 0);
  // Every clock read takes 1 us: the first one after the start, and the
  // last one of the spinning wait, which ends within that step of its goal.
  expect_timed_text(r.out,
                    "elapsed: 1\nnanosleep:1000000: ok\nusleep:500000: ok\nselect:250000: 0\n"
                    "poll:125: 0\nuntil:3000000: 0\nwait:1000: ok\nelapsed: 3001001\n");
  expect_timed_text(
      r.err,
      "mova-vport: 0 modem-control calls, 0 line changes (by 0 calls), 0 line reads, 0 us with "
      "the port open, 0 protocol violations, virtual clock (sleeps asked for 2999998 us); the "
      "command never opened the port\n");
  EXPECT_LT(seconds, 2.5) << "three seconds of sleeping passed at once";
}

TEST(VportClock, SleepsWaitOnTheWallClock) {
  VportDir dir;
  const RunResult r = dir.run(under_vport({}, probe({"nanosleep:20000", "elapsed"})));
  EXPECT_EQ(r.status, 0);
  const std::size_t at = r.out.find("elapsed: ");
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_GE(std::stoll(r.out.substr(at + 9)), 20000);
}

}  // namespace
}  // namespace mova::test::vport
