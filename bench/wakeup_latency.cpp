// Measures how late an absolute-deadline sleep on the monotonic clock wakes
// up on this machine: the figure the real-time pacer's spin margin is chosen
// from. For each requested sleep length it prints the lateness (wake-up time
// minus deadline) as min / median / 90th / 99th / 99.9th percentile / max, first
// with the thread's timer slack as the system set it, then with the slack
// the pacer itself runs with. Then it paces 10 ms waits, the bulk of a
// programming run, with the pacer's margins and a few others, and prints for
// each how late the waits ended on average and how much processor time each
// one cost: the two sides of the choice.
//
//   mova_wakeup_latency [samples]     (default 2000 for each length)
#include <sys/prctl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "port/monotonic_clock.h"
#include "port/realtime_pacer.h"

namespace {

struct Lengths {
  std::int64_t sleep_ns;
  int samples_divisor;  // the long sleeps take fewer samples, so a run stays short
};

constexpr Lengths lengths[] = {{20'000, 1}, {100'000, 1}, {1'000'000, 1}, {10'000'000, 10}};

double percentile_us(const std::vector<std::int64_t>& sorted, double fraction) {
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
  return static_cast<double>(sorted[index]) / 1000.0;
}

void measure(const char* label, int samples) {
  std::printf("%s (timer slack %ld ns)\n", label, static_cast<long>(prctl(PR_GET_TIMERSLACK)));
  std::printf("  %10s %8s %8s %8s %8s %8s %8s   (lateness in us)\n", "sleep", "min", "median",
              "p90", "p99", "p99.9", "max");
  for (const Lengths& length : lengths) {
    const int count = std::max(1, samples / length.samples_divisor);
    std::vector<std::int64_t> late;
    late.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const std::int64_t deadline = mova::monotonic_ns() + length.sleep_ns;
      mova::sleep_until_monotonic_ns(deadline);
      late.push_back(mova::monotonic_ns() - deadline);
    }
    std::sort(late.begin(), late.end());
    std::printf("  %8.0fus %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n",
                static_cast<double>(length.sleep_ns) / 1000.0, percentile_us(late, 0.0),
                percentile_us(late, 0.5), percentile_us(late, 0.9), percentile_us(late, 0.99),
                percentile_us(late, 0.999), percentile_us(late, 1.0));
  }
}

std::int64_t thread_cpu_ns() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void pace_waits(const char* label, mova::PacerMargins margins, int waits) {
  constexpr int wait_us = 10'000;
  mova::RealtimePacer pacer(mova::monotonic_pacer_clock(), margins);
  pacer.line_event();
  std::int64_t event = mova::monotonic_ns();
  std::vector<std::int64_t> late;
  std::int64_t cpu = 0;
  for (int i = 0; i < waits; ++i) {
    for (int us = 0; us < wait_us; ++us) pacer.tick();
    const std::int64_t cpu_before = thread_cpu_ns();
    pacer.line_event();
    const std::int64_t now = mova::monotonic_ns();
    cpu += thread_cpu_ns() - cpu_before;
    late.push_back(now - event - wait_us * 1'000);
    event = now;
  }
  double sum = 0;
  for (const std::int64_t l : late) sum += static_cast<double>(l);
  std::sort(late.begin(), late.end());
  std::printf("  %-28s %8.1f %8.1f %8.1f %10.1f\n", label, sum / waits / 1000.0,
              percentile_us(late, 0.5), percentile_us(late, 0.9),
              static_cast<double>(cpu) / waits / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int samples = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (samples < 1) {
    std::fprintf(stderr, "usage: mova_wakeup_latency [samples]\n");
    return 2;
  }
  measure("system timer slack", samples);
  mova::use_least_timer_slack();
  measure("the pacer's timer slack", samples);

  const int waits = std::max(1, samples / 5);
  std::printf("10 ms waits through the pacer, %d each\n", waits);
  std::printf("  %-28s %8s %8s %8s %10s   (us)\n", "approach / spin margin", "late", "median",
              "p90", "cpu/wait");
  const mova::PacerMargins chosen{};
  char label[64];
  std::snprintf(label, sizeof label, "%lld / %lld (the pacer's)",
                static_cast<long long>(chosen.approach_ns / 1000),
                static_cast<long long>(chosen.spin_ns / 1000));
  pace_waits(label, chosen, waits);
  // One sleep straight to the spin margin, narrower margins, a wider
  // approach.
  constexpr mova::PacerMargins others[] = {{100'000, 100'000},
                                           {200'000, 200'000},
                                           {1'000'000, 50'000},
                                           {1'000'000, 100'000},
                                           {2'000'000, 150'000}};
  for (const mova::PacerMargins& other : others) {
    std::snprintf(label, sizeof label, "%lld / %lld",
                  static_cast<long long>(other.approach_ns / 1000),
                  static_cast<long long>(other.spin_ns / 1000));
    pace_waits(label, other, waits);
  }
  return 0;
}
