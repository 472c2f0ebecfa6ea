/*
 * Turns counted delay iterations into a deadline measured from the previous line event, then
 * sleeps and finally spins until the clock reaches it. The moment the wait really ended becomes
 * the base of the next one, so lateness is not carried over as a shorter interval.
 */
#include "port/realtime_pacer.h"

#include "core/run_stop.h"
#include "port/monotonic_clock.h"

namespace mova {

namespace {

// The timer slack is lowered at the first sleep, so that a program that
// never sleeps on the pacer keeps the thread as it was.
class MonotonicPacerClock : public PacerClock {
 public:
  std::int64_t now_ns() override { return monotonic_ns(); }
  void sleep_until_ns(std::int64_t deadline_ns) override {
    if (!slack_lowered_) {
      use_least_timer_slack();
      slack_lowered_ = true;
    }
    sleep_until_monotonic_ns(deadline_ns);
  }

 private:
  bool slack_lowered_ = false;
};

}  // namespace

PacerClock& monotonic_pacer_clock() {
  static MonotonicPacerClock clock;
  return clock;
}

RealtimePacer::RealtimePacer(PacerClock& clock, PacerMargins margins)
    : clock_(clock), margins_(margins), start_ns_(clock.now_ns()), event_ns_(start_ns_) {}

bool RealtimePacer::line_event() {
  const std::int64_t deadline = event_ns_ + static_cast<std::int64_t>(owed_us_) * 1'000;
  owed_us_ = 0;
  bool completed = true;
  std::int64_t now = clock_.now_ns();
  // With the default margins a 10 ms wait sleeps to 9 ms, then to 9.8 ms, and spins the rest. The
  // clock is read again after each sleep, so an early wake-up only leads to another pass. A
  // deadline already past skips the loop, signal check included, and returns true.
  while (now < deadline) {
    if (pending_signal() != 0) {
      completed = false;
      break;
    }
    const std::int64_t remaining = deadline - now;
    if (remaining > margins_.approach_ns) {
      clock_.sleep_until_ns(deadline - margins_.approach_ns);
    } else if (remaining > margins_.spin_ns) {
      clock_.sleep_until_ns(deadline - margins_.spin_ns);
    }
    now = clock_.now_ns();
  }
  event_ns_ = now;
  return completed;
}

std::uint64_t RealtimePacer::elapsed_us() const {
  return static_cast<std::uint64_t>((clock_.now_ns() - start_ns_) / 1'000);
}

}  // namespace mova
