// The system's monotonic clock, read and slept on directly (clock_gettime and
// clock_nanosleep, no other time source), so that a tool that stands in for
// the clock sees every use of it.
#pragma once

#include <cstdint>

namespace mova {

// Nanoseconds on CLOCK_MONOTONIC.
std::int64_t monotonic_ns();
// Sleeps until CLOCK_MONOTONIC reaches deadline_ns, or a signal handler has
// run: the caller reads the clock again and decides.
void sleep_until_monotonic_ns(std::int64_t deadline_ns);
// Asks the kernel to wake this thread's timed sleeps as close to their
// deadlines as it can, instead of gathering them within its default 50 us.
void use_least_timer_slack();

}  // namespace mova
