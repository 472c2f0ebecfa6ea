#include "port/realtime_pacer.h"

#include <ctime>

namespace mova {

std::int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

RealtimePacer::RealtimePacer() : start_ns_(monotonic_ns()), deadline_ns_(start_ns_) {}

void RealtimePacer::restart() { deadline_ns_ = monotonic_ns(); }

void RealtimePacer::tick() {
  constexpr std::int64_t slack_ns = 1'000'000;
  std::int64_t now = monotonic_ns();
  if (now > deadline_ns_ + slack_ns) deadline_ns_ = now;
  deadline_ns_ += 1'000;
  while (now < deadline_ns_) now = monotonic_ns();
}

std::uint64_t RealtimePacer::elapsed_us() const {
  return static_cast<std::uint64_t>((monotonic_ns() - start_ns_) / 1'000);
}

}  // namespace mova
