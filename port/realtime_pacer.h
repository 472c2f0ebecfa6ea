// Paces delay-loop iterations at 1 us of wall time each, by spinning on the
// monotonic clock. Used by the serial backend and by the simulator's
// realtime mode, so that timer_base 100 means 0.1 ms on every machine.
#pragma once

#include <cstdint>

namespace mova {

class RealtimePacer {
 public:
  RealtimePacer();
  // Waits until one more microsecond has passed on the schedule. Between two
  // line events the schedule is absolute, so a short preemption inside a long
  // wait is made up by the iterations after it; a pause of more than a
  // millisecond restarts the schedule from now.
  void tick();
  // A line changed or was read: the next iterations count from now, so the
  // time between two line events is never shorter than the iterations asked.
  void restart();
  // Wall-clock microseconds since construction.
  std::uint64_t elapsed_us() const;

 private:
  std::int64_t start_ns_;
  std::int64_t deadline_ns_;
};

std::int64_t monotonic_ns();

}  // namespace mova
