/*
 * Estimates a full chip's duration as line-call time plus paced delay time, and words a warning
 * when the calls take at least as long as the delays. The warning sets the estimate beside the
 * same run with calls that cost nothing.
 */
#include "port/line_cost.h"

#include <cmath>
#include <cstdio>

namespace mova {

namespace {

std::string duration_text(std::uint64_t us) {
  const double seconds = static_cast<double>(us) / 1e6;
  char text[48];
  // The unit is chosen before rounding, so 119.6 seconds reads "about 120 seconds" and 120 reads
  // "about 2 minutes".
  if (seconds < 120.0) {
    std::snprintf(text, sizeof text, "about %.0f seconds", std::round(seconds));
  } else {
    std::snprintf(text, sizeof text, "about %.0f minutes", std::round(seconds / 60.0));
  }
  return text;
}

}  // namespace

std::uint64_t full_chip_us(double call_us) {
  // At 1000 us a call, a word takes 271000 + 12270 = 283270 us and the chip about 290 seconds; at
  // 0 it takes about 13 seconds.
  const double per_word =
      static_cast<double>(line_calls_per_word) * call_us + static_cast<double>(paced_us_per_word);
  return static_cast<std::uint64_t>(std::llround(per_word * static_cast<double>(full_chip_words)));
}

std::string slow_port_warning(const std::string& path, double call_us, bool on_usb) {
  const double calls_us_per_word = static_cast<double>(line_calls_per_word) * call_us;
  // The threshold lies near 45.3 us a call: 45 gives 12195 us per word and no warning, 46 gives
  // 12466 and one.
  if (calls_us_per_word < static_cast<double>(paced_us_per_word)) return "";
  char cost[32];
  std::snprintf(cost, sizeof cost, "%.2f ms", call_us / 1000.0);
  const std::string where =
      on_usb ? path + " is a USB serial adapter: each line change takes about " + cost
             : "each line change on " + path + " takes about " + cost;
  return "warning: " + where + ", so a full chip (1024 words written and verified) will take " +
         duration_text(full_chip_us(call_us)) + " instead of " + duration_text(full_chip_us(0.0));
}

}  // namespace mova
