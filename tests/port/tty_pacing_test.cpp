// The serial backend's delay iterations, paced on a clock the test controls:
// every change or read of a line comes no sooner than the iterations asked
// since the previous one, and a stop signal that cuts a wait short stops the
// run before the line moves.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/run_stop.h"
#include "port/tty_backend.h"
#include "tests/support/fake_pacer_clock.h"
#include "tests/support/fake_tty.h"

namespace mova {
namespace {

using test::FakePacerClock;
using test::FakeTty;

constexpr std::int64_t us = 1'000;

struct PacedPort {
  PacedPort() {
    std::string error;
    backend = TtyBackend::open(
        "/dev/fake", fake, [](const std::string&) {}, "/nonexistent", error, clock);
    EXPECT_NE(backend, nullptr) << error;
    fake.log.clear();
    fake.on_call = [this](const std::string& entry) { calls.emplace_back(entry, clock.time_ns); };
  }
  void iterations(int count) {
    for (int i = 0; i < count; ++i) backend->delay_iteration();
  }

  FakeTty fake;
  FakePacerClock clock;
  std::vector<std::pair<std::string, std::int64_t>> calls;  // entry, clock time
  std::unique_ptr<TtyBackend> backend;  // closes first, while the rest is still there
};

TEST(TtyPacing, EachLineEventComesAfterTheIterationsAskedSinceThePreviousOne) {
  PacedPort port;
  port.backend->set_lines({.clock = true});
  port.iterations(10);
  port.backend->set_lines({});
  port.iterations(10'000);
  port.backend->read_data_in();
  port.iterations(500'000);
  port.backend->set_lines({.vpp = true});
  port.iterations(2'000);
  const std::int64_t before_stamp = port.clock.time_ns;
  const std::uint64_t stamp = port.backend->now_us();
  port.backend->set_lines({});

  const std::vector<std::string> entries = {"TIOCMBIS RTS", "TIOCMBIC RTS", "TIOCMGET", "TIOCSBRK",
                                            "TIOCCBRK"};
  ASSERT_EQ(port.calls.size(), entries.size());
  const std::int64_t asked_us[] = {10, 10'000, 500'000};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(port.calls[i + 1].first, entries[i + 1]);
    const std::int64_t interval = port.calls[i + 1].second - port.calls[i].second;
    EXPECT_GE(interval, asked_us[i] * us) << entries[i + 1];
    EXPECT_LE(interval, asked_us[i] * us + us) << entries[i + 1];
  }
  // A trace reads the time just before the change: the wait is over by then.
  EXPECT_GE(port.clock.time_ns - before_stamp, 2'000 * us);
  EXPECT_LE(port.calls[4].second - port.clock.time_ns, us);
  EXPECT_GE(stamp, static_cast<std::uint64_t>(510'010));
  EXPECT_EQ(port.clock.sleeps, 6);  // an approach and a short sleep for each
}

TEST(TtyPacing, StopSignalDuringAWaitStopsTheRunBeforeTheLineMoves) {
  PacedPort port;
  port.backend->set_lines({.vpp = true});
  port.calls.clear();
  port.iterations(10'000);
  port.clock.wake_offsets_ns = {-4'000 * us};
  port.clock.on_sleep = [] { note_signal(SIGINT); };
  int status = 0;
  try {
    port.backend->set_lines({.clock = true, .vpp = true});
  } catch (const RunStop& stop) {
    status = stop.exit_status;
  }
  clear_signal();
  EXPECT_EQ(status, 128 + SIGINT);
  EXPECT_TRUE(port.calls.empty());
  EXPECT_TRUE(port.fake.break_on);
  EXPECT_EQ(port.fake.modem, 0);
  // The run's closing change goes out at once: what was owed is dropped.
  port.clock.on_sleep = nullptr;
  const std::int64_t stopped = port.clock.time_ns;
  port.backend->set_lines({});
  ASSERT_EQ(port.calls.size(), 1u);
  EXPECT_EQ(port.calls[0].first, "TIOCCBRK");
  EXPECT_LE(port.calls[0].second - stopped, us);
}

}  // namespace
}  // namespace mova
