// A clock for the real-time pacer in a test: time moves only when the pacer
// reads it (each read costs a little, as on a real machine, so a spin ends)
// or sleeps, and each sleep wakes when the test says.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "port/realtime_pacer.h"

namespace mova::test {

class FakePacerClock : public PacerClock {
 public:
  std::int64_t now_ns() override {
    time_ns += read_cost_ns;
    spun_ns += read_cost_ns;
    return time_ns;
  }

  // Wakes at the deadline plus the next of wake_offsets_ns: later when it is
  // positive, earlier (a signal handler ran) when it is negative.
  void sleep_until_ns(std::int64_t deadline_ns) override {
    ++sleeps;
    std::int64_t offset = 0;
    if (!wake_offsets_ns.empty()) {
      offset = wake_offsets_ns.front();
      wake_offsets_ns.pop_front();
    }
    if (on_sleep) on_sleep();
    if (deadline_ns + offset > time_ns) time_ns = deadline_ns + offset;
  }

  std::int64_t time_ns = 5'000'000'000;
  std::int64_t read_cost_ns = 40;
  std::deque<std::int64_t> wake_offsets_ns;
  std::function<void()> on_sleep;
  // What the pacer did, added up: clock reads (spinning) and sleeps.
  std::int64_t spun_ns = 0;
  int sleeps = 0;
};

}  // namespace mova::test
