// The real-time pacer against a clock the test controls: how long the
// intervals between line events last, and how much of each wait is slept.
#include "port/realtime_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "core/run_stop.h"
#include "tests/support/case_name.h"
#include "tests/support/fake_pacer_clock.h"

namespace mova {
namespace {

using test::PrintTo;

using test::FakePacerClock;

constexpr std::int64_t us = 1'000;
constexpr std::int64_t ms = 1'000'000;
const PacerMargins margins{};
const int spin_us = static_cast<int>(margins.spin_ns / us);

struct Step {
  int asked_us;              // delay iterations before the line event
  std::int64_t late_ns = 0;  // how much longer than asked the interval must be
  std::int64_t work_ns = 0;  // the run's own time between the events (printing, computing)
};

struct WaitCase {
  std::string name;
  std::vector<Step> steps;
  std::deque<std::int64_t> wake_offsets_ns = {};  // one for each sleep, first to last
};

class PacerWaits : public testing::TestWithParam<WaitCase> {};

// Every interval between two line events lasts what was asked, to within a
// clock read or two, and longer only by the lateness the case puts in: a
// wake-up past the deadline is never made up by a shorter next interval.
// The last stretch of a wait is spun and the rest slept, so a bit time never
// sleeps and a long wait spins for no more than the margin.
TEST_P(PacerWaits, IntervalsLastWhatWasAskedAndLongWaitsSleep) {
  const WaitCase& c = GetParam();
  FakePacerClock clock;
  clock.wake_offsets_ns = c.wake_offsets_ns;
  RealtimePacer pacer(clock);
  ASSERT_TRUE(pacer.line_event());
  std::int64_t previous = clock.time_ns;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    for (int n = 0; n < step.asked_us; ++n) pacer.tick();
    clock.time_ns += step.work_ns;
    const std::int64_t spun_before = clock.spun_ns;
    const int sleeps_before = clock.sleeps;
    ASSERT_TRUE(pacer.line_event());
    const std::int64_t interval = clock.time_ns - previous;
    const std::int64_t asked = std::max<std::int64_t>(step.asked_us * us, step.work_ns);
    SCOPED_TRACE(c.name + ", step " + std::to_string(i));
    EXPECT_GE(interval, asked + step.late_ns);
    EXPECT_LE(interval, asked + step.late_ns + 2 * clock.read_cost_ns);
    if (step.asked_us * us <= margins.spin_ns) {
      EXPECT_EQ(clock.sleeps, sleeps_before);
    }
    if (step.late_ns == 0 && step.work_ns == 0) {
      const int reads_after_sleeps = clock.sleeps - sleeps_before;
      EXPECT_LE(clock.spun_ns - spun_before,
                margins.spin_ns + (reads_after_sleeps + 2) * clock.read_cost_ns);
    }
    previous = clock.time_ns;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PacerWaits,
    testing::Values(
        WaitCase{"BitTimesOf1us", std::vector<Step>(20, Step{1})},
        WaitCase{"BitTimesOf10us", std::vector<Step>(20, Step{10})},
        WaitCase{"WaitAtTheSpinMargin", {{spin_us}, {spin_us + 1}, {spin_us - 1}}},
        WaitCase{"ProgrammingCycleOf10ms", {{10, 0}, {10'000}, {10}}},
        WaitCase{"EntryOfHalfASecond", {{500'000}, {10'000}}},
        WaitCase{"SleepsWakingLateWithinTheMargins",
                 {{10'000}, {10'000}},
                 {600 * us, 90 * us, 900 * us, 50 * us}},
        // The first sleep of the cycle wakes 3 ms late: 2 ms past the deadline.
        WaitCase{"LateWakeUpIsNotPaidBack", {{10'000, 2 * ms}, {10}, {10}, {10'000}}, {3 * ms}},
        // The second sleep wakes 0.5 ms late, past the deadline by what exceeds
        // the spin margin.
        WaitCase{"LateSecondSleep", {{10'000, 500 * us - margins.spin_ns}, {10'000}}, {0, 500 * us}},
        WaitCase{"SleepsCutShortBySignalHandlers",
                 {{500'000}, {10'000}},
                 {-400 * ms, -1 * ms, -10 * us, -3 * ms}},
        WaitCase{"RunBusyLongerThanAsked", {{10, 0, 25 * us}, {10'000, 0, 12 * ms}, {10}}}),
    test::CaseName{});

// A stop signal that arrives while the pacer sleeps ends the wait at once and
// drops what was still owed; the run's closing line changes are not held up.
TEST(RealtimePacer, StopSignalEndsTheWaitAndDropsTheRest) {
  FakePacerClock clock;
  RealtimePacer pacer(clock);
  const std::int64_t start = clock.time_ns;
  clock.wake_offsets_ns = {-300 * ms};
  clock.on_sleep = [] { note_signal(SIGINT); };
  for (int n = 0; n < 500'000; ++n) pacer.tick();
  EXPECT_FALSE(pacer.line_event());
  EXPECT_EQ(clock.sleeps, 1);
  EXPECT_LT(clock.time_ns - start, 200 * ms + us);
  clear_signal();
  clock.on_sleep = nullptr;
  const std::int64_t cut = clock.time_ns;
  EXPECT_TRUE(pacer.line_event());
  EXPECT_LE(clock.time_ns - cut, 2 * clock.read_cost_ns);
  for (int n = 0; n < 10; ++n) pacer.tick();
  EXPECT_TRUE(pacer.line_event());
  EXPECT_GE(clock.time_ns - cut, 10 * us);
  EXPECT_LE(clock.time_ns - cut, 10 * us + 4 * clock.read_cost_ns);
}

}  // namespace
}  // namespace mova
