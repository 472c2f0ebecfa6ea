// Every command of each family, sent by the core's frames as the programs
// send them, keeps to the protocol; the timer test, which must run with an
// empty socket, does not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/console.h"
#include "core/timer_test.h"
#include "tests/sim/sim_bench.h"
#include "tests/support/case_name.h"

namespace mova::test {
namespace {

using test::PrintTo;

void protect_disable(Hardware& hw) {
  load_word(hw, 0, 0x3FFF);
  for (int i = 0; i < 7; ++i) increment_address(hw);
  load_word(hw, 2, 0x3FFF);
  send_command(hw, 1);
  send_command(hw, 7);
  send_command(hw, 8);
  wait_10ms(hw);
  send_command(hw, 1);
  send_command(hw, 7);
}

TEST(Protocol, EveryPic14CommandThroughTheFramesIsClean) {
  for (const char* model : {"pic16f84", "pic16f84a", "pic16c84"}) {
    const bool f84a = std::string(model) == "pic16f84a";
    Bench bench(model, {}, true);
    Hardware& hw = bench.hw;
    enter_program_mode(hw);
    protect_disable(hw);
    restart_program_mode(hw);
    send_command(hw, 9);
    send_command(hw, 0x0B);
    load_word(hw, 2, 0x0123);
    send_command(hw, f84a ? 0x18 : 8);
    wait_10ms(hw);
    EXPECT_EQ(read_word(hw, 4), 0x0123u) << model;
    increment_address(hw);
    load_word(hw, 2, 0x0456);
    send_command(hw, 8);
    wait_10ms(hw);
    load_word(hw, 3, 0x89);
    send_command(hw, 8);
    wait_10ms(hw);
    EXPECT_EQ(read_word(hw, 5), 0x89u) << model;
    load_word(hw, 0, 0x0007);
    send_command(hw, 8);
    wait_10ms(hw);
    EXPECT_EQ(read_word(hw, 4), 0x0007u) << model;
    restart_program_mode(hw);
    increment_address(hw);
    EXPECT_EQ(read_word(hw, 4), 0x0456u) << model;
    lines_off(hw);
    EXPECT_TRUE(bench.messages.empty()) << model << ": " << bench.messages.front();
    EXPECT_EQ(bench.strict_stops, 0);
  }
}

TEST(Protocol, EveryPic12CommandThroughTheFramesIsClean) {
  for (const char* model : {"pic12c508", "pic12c509"}) {
    Bench bench(model, {.pulses = 2}, true);
    Hardware& hw = bench.hw;
    enter_program_mode(hw);
    const auto program = [&hw](std::uint16_t value, int units) {
      load_word(hw, 2, value);
      for (int pulse = 0; pulse < 2; ++pulse) {
        send_command(hw, 8);
        for (int i = 0; i < units; ++i) unit_delay(hw);
        send_command(hw, 14);  // End Programming
      }
    };
    program(0x0FEE, 50);  // the configuration word: two pulses of 5 ms
    EXPECT_EQ(read_word(hw, 4), 0x0FEEu) << model;
    increment_address(hw);
    program(0x0A5C, 1);  // a program word: two pulses of 250 us
    EXPECT_EQ(read_word(hw, 4), 0x0A5Cu) << model;
    lines_off(hw);
    EXPECT_TRUE(bench.messages.empty()) << model << ": " << bench.messages.front();
    EXPECT_EQ(bench.strict_stops, 0);
  }
}

struct TimerCase {
  const char* model;
  unsigned hold_us;
};

void PrintTo(const TimerCase& c, std::ostream* out) { *out << c.model; }

class TimerTestWithAChip : public ::testing::TestWithParam<TimerCase> {};

// The timer test raises Vpp and clocks at once, ten times: a chip in the
// socket sees each of them too soon after entering programming mode.
TEST_P(TimerTestWithAChip, BreaksTheHoldTimeAtEveryVppRise) {
  Bench bench(GetParam().model);
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null_fd, 0);
  {
    Console console(null_fd, -1, Console::Encoding::utf8);
    timer_test(bench.hw, console);
  }
  ::close(null_fd);
  std::vector<std::string> expected;
  for (int rise = 0; rise < 10; ++rise) {
    expected.push_back("sim: protocol violation at " + std::to_string(rise * 1'002'000) +
                       " us: clock edge 0 us after Vpp rose (hold time " +
                       std::to_string(GetParam().hold_us) + " us)");
  }
  EXPECT_EQ(bench.messages, expected);
}

INSTANTIATE_TEST_SUITE_P(Protocol, TimerTestWithAChip,
                         ::testing::Values(TimerCase{"pic16f84", 5}, TimerCase{"pic16f84a", 5},
                                           TimerCase{"pic16c84", 5}, TimerCase{"pic12c508", 2},
                                           TimerCase{"pic12c509", 2}),
                         [](const auto& p) { return std::string(p.param.model); });

}  // namespace
}  // namespace mova::test
