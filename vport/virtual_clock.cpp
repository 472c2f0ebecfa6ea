/*
 * Keeps simulated time as one shared atomic offset in nanoseconds, so that all processes see the
 * same clock. A reading is the offset plus the start value for that clock id; reads, sleeps and
 * call costs advance the offset, and sleeps are also summed in slept_ns.
 */
#include "vport/virtual_clock.h"

namespace mova::vport {

std::int64_t to_ns(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

timespec from_ns(std::int64_t ns) {
  timespec time{};
  time.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  time.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  return time;
}

bool VirtualClock::covers(clockid_t id) {
  switch (id) {
    case CLOCK_REALTIME:
    case CLOCK_REALTIME_COARSE:
    case CLOCK_TAI:
    case CLOCK_MONOTONIC:
    case CLOCK_MONOTONIC_RAW:
    case CLOCK_MONOTONIC_COARSE:
    case CLOCK_BOOTTIME:
      return true;
    default:
      return false;
  }
}

// Every clock counts from its own reading when mova-vport started; the
// monotonic kinds share one origin, which no program can tell apart.
std::int64_t VirtualClock::start_ns(clockid_t id) const {
  const bool wall = id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE || id == CLOCK_TAI;
  return wall ? state_.settings.realtime_start_ns : state_.settings.monotonic_start_ns;
}

timespec VirtualClock::read(clockid_t id) {
  // fetch_add returns the offset from before the step, so a read reports the time at which it
  // began.
  return from_ns(start_ns(id) + state_.virtual_ns.fetch_add(static_cast<std::int64_t>(state_.settings.read_ns)));
}

void VirtualClock::sleep_for(std::int64_t ns) {
  if (ns <= 0) return;
  state_.virtual_ns.fetch_add(ns);
  state_.slept_ns.fetch_add(static_cast<std::uint64_t>(ns));
}

void VirtualClock::sleep_until(clockid_t id, const timespec& deadline) {
  const std::int64_t target = to_ns(deadline) - start_ns(id);
  std::int64_t now = state_.virtual_ns.load();
  // A failed exchange reloads now, so the clock is never set back if another thread or process has
  // moved it past the target.
  while (now < target && !state_.virtual_ns.compare_exchange_weak(now, target)) {
  }
  // A successful exchange leaves now at the old time: from 400 to a target of 1000, 600 is
  // counted. If others had already reached 1200, now is 1200 and nothing is added.
  if (now < target) state_.slept_ns.fetch_add(static_cast<std::uint64_t>(target - now));
}

void VirtualClock::pass(std::int64_t ns) {
  if (ns > 0) state_.virtual_ns.fetch_add(ns);
}

}  // namespace mova::vport
