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

// The time model's costs, set: a clock read that costs nothing leaves the
// virtual clock where the sleeps put it, and calls that cost nothing land on
// the chip at the instants the program made them.
TEST(VportClock, CostsOfReadsAndCallsAreSettable) {
  struct Row {
    std::vector<std::string> costs;
    const char* out;
    const char* port_us;
  };
  for (const Row& c : {Row{{}, "elapsed: 1\nnanosleep:100: ok\nelapsed: 102\n", "3"},
                       Row{{"--read-cost=0", "--call-cost=0"},
                           "elapsed: 0\nnanosleep:100: ok\nelapsed: 100\n", "0"},
                       Row{{"--read-cost=250", "--call-cost=5"},
                           "elapsed: 0\nnanosleep:100: ok\nelapsed: 100\n", "15"}}) {
    VportDir dir;
    std::vector<std::string> options = {"--chip=pic16f84", "--clock=virtual"};
    options.insert(options.end(), c.costs.begin(), c.costs.end());
    const RunResult r = dir.run(under_vport(
        options, probe({"elapsed", "nanosleep:100", "elapsed", "open", "set:-", "set:RTS",
                        "set:-", "set:RTS", "close"})));
    EXPECT_EQ(r.status, 0);
    expect_timed_text(r.out.substr(0, r.out.find("open:")), c.out);
    expect_timed_text(r.err, std::string("mova-vport: 4 modem-control calls, 5 line changes (by 4 "
                                         "calls), 0 line reads, ") +
                                 c.port_us +
                                 " us with the port open, 0 protocol violations, virtual clock "
                                 "(sleeps asked for 100 us)\n");
  }
}

// Vpp raised with CLOCK and DATA high (as the open leaves them): the chip
// stays out of programming mode, which is a note, and --strict goes on.
TEST(VportClock, VppRiseWithLinesHighIsANote) {
  VportDir dir;
  const RunResult r = dir.run(under_vport({"--chip=pic16f84", "--strict", "--clock=virtual"},
                                          probe({"open", "brk:on", "get", "close"})));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "open: ok\nbrk:on: ok\nget: DTR,RTS,CTS\nclose: ok\n");
  expect_timed_text(r.err,
                    "sim: note at 0 us: Vpp rose with CLOCK and DATA high; programming mode not "
                    "entered\n"
                    "mova-vport: 2 modem-control calls, 2 line changes (by 1 call), 1 line read, "
                    "1 us with the port open, 0 protocol violations, virtual clock (sleeps asked "
                    "for 0 us)\n");
}

}  // namespace
}  // namespace mova::test::vport
