/*
 * Reads and sleeps on one clock in plain nanoseconds, so a deadline computed from a reading can be
 * slept on directly.
 */
#include "port/monotonic_clock.h"

#include <sys/prctl.h>

#include <ctime>

namespace mova {

namespace {
constexpr std::int64_t ns_per_s = 1'000'000'000;
}

std::int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * ns_per_s + ts.tv_nsec;
}

void sleep_until_monotonic_ns(std::int64_t deadline_ns) {
  // A negative deadline has already passed, and its remainder would make a tv_nsec the kernel
  // rejects.
  if (deadline_ns < 0) return;
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(deadline_ns / ns_per_s);
  deadline.tv_nsec = static_cast<long>(deadline_ns % ns_per_s);
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

void use_least_timer_slack() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

}  // namespace mova
