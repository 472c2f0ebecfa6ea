// Paces delay-loop iterations at 1 us of wall time each, so that timer_base
// 100 means 0.1 ms on every machine. Used by the serial backend and by the
// simulator's realtime mode.
//
// Iterations are only counted; the time they stand for is waited out at the
// next line event (a line changes or is read), measured from the previous
// one. So the pacer knows how long each wait is and can sleep through most of
// it: an absolute-deadline sleep on the monotonic clock to shortly before the
// deadline, then a spin on the clock for the last stretch, where a sleep would
// wake too late. A short wait (a bit time) is spun whole.
#pragma once

#include <cstdint>

namespace mova {

// Where the pacer reads the time and sleeps: the monotonic clock, or a test's
// stand-in.
class PacerClock {
 public:
  virtual ~PacerClock() = default;
  virtual std::int64_t now_ns() = 0;
  // Sleeps until now_ns() reaches deadline_ns; may return early (a signal).
  virtual void sleep_until_ns(std::int64_t deadline_ns) = 0;
};

// CLOCK_MONOTONIC; its sleeps run with the thread's timer slack at its least.
PacerClock& monotonic_pacer_clock();

// How a wait is split between sleeping and spinning. The defaults come from
// bench/wakeup_latency.sh: with the least timer slack, a sleep of 10 ms woke
// within 0.5 ms nine times in ten on a loaded machine, but one of about 1 ms
// (the second sleep of a long wait) woke 45 us late at the median and more
// than 100 us late one time in ten or more, on this virtual machine. Each
// such wake-up lengthens its interval, and nothing may take it back later,
// so a full chip's 1100 programming waits lost about 0.17 ms each with a
// 0.1 ms spin and 0.016 ms with 0.2 ms, for 0.11 ms more processor time per
// wait. A still wider margin catches hardly more: the sleeps that wake later
// than that are late by milliseconds.
struct PacerMargins {
  // A wait longer than this first sleeps until this long before its deadline.
  std::int64_t approach_ns = 1'000'000;
  // The last stretch of every wait is spun, and a wait this short is spun whole.
  std::int64_t spin_ns = 200'000;
};

class RealtimePacer {
 public:
  explicit RealtimePacer(PacerClock& clock = monotonic_pacer_clock(), PacerMargins margins = {});

  // One more delay-loop iteration: 1 us more before the next line event.
  void tick() { ++owed_us_; }
  // A line changes or is read now. First waits until the iterations counted
  // since the previous event have passed on the clock; the next ones count
  // from the moment the wait ends, so the time between two line events is
  // never shorter than the iterations asked, and a late wake-up is never
  // made up by a shorter next interval. Returns false when a stop signal cut
  // the wait short (the count is dropped then too).
  bool line_event();
  // The line call that followed line_event() has returned: the next
  // iterations count from now. A call that takes longer than the one before
  // it (a USB adapter's transfer, a preemption inside the call) then cannot
  // take the difference off the next wait, which the chip would see short.
  void line_done() { event_ns_ = clock_.now_ns(); }
  // Wall-clock microseconds since construction.
  std::uint64_t elapsed_us() const;

 private:
  PacerClock& clock_;
  PacerMargins margins_;
  std::int64_t start_ns_;
  std::int64_t event_ns_;
  std::uint64_t owed_us_ = 0;
};

}  // namespace mova
