// --clock=virtual: a simulated clock that the command's clock reads and
// sleeping calls move on, instead of waiting.
//
// Sleeping calls move it by what they ask for. Programs that wait by reading
// the clock in a loop (ours among them) would never get anywhere if reading
// took no time, so every read moves the clock on by a small step as well; a
// loop that waits for a deadline then ends within one step of it, and the
// line changes between such waits are as far apart as the program meant.
#pragma once

#include <time.h>

#include <cstdint>

#include "vport/shared_state.h"

namespace mova::vport {

class VirtualClock {
 public:
  // What one read of a clock takes unless --read-cost= says otherwise: the
  // resolution a polling wait gets.
  static constexpr std::int64_t default_read_ns = 1'000;

  explicit VirtualClock(SharedState& state) : state_(state) {}

  // The wall and monotonic clocks; not the CPU-time clocks.
  static bool covers(clockid_t id);
  // The clock as a read sees it; the clock moves on by the cost of a read.
  timespec read(clockid_t id);
  // Nanoseconds since mova-vport started, without moving the clock.
  std::int64_t elapsed_ns() const { return state_.virtual_ns.load(); }
  // A sleep of this long, or until this time on the clock id.
  void sleep_for(std::int64_t ns);
  void sleep_until(clockid_t id, const timespec& deadline);
  // Time that a call itself takes, as a slow port's.
  void pass(std::int64_t ns);

 private:
  std::int64_t start_ns(clockid_t id) const;

  SharedState& state_;
};

std::int64_t to_ns(const timespec& time);
timespec from_ns(std::int64_t ns);

}  // namespace mova::vport
