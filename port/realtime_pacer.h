// Paces delay-loop iterations at 1 us of wall time each, by spinning on the
// monotonic clock. Used by the serial backend and by the simulator's
// realtime mode, so that timer_base 100 means 0.1 ms on every machine.
#pragma once

#include <cstdint>

namespace mova {

class RealtimePacer {
 public:
  RealtimePacer();
  // Waits until one more microsecond has passed since the previous tick. When
  // other work has put the pacer behind by more than a few microseconds, the
  // schedule restarts from now: a delay is a minimum, never a catch-up.
  void tick();
  // Wall-clock microseconds since construction.
  std::uint64_t elapsed_us() const;

 private:
  std::int64_t start_ns_;
  std::int64_t deadline_ns_;
};

std::int64_t monotonic_ns();

}  // namespace mova
