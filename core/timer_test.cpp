/*
 * Alternates Vpp under a steady pulse train; the final step, 19, is odd, so Vpp ends lowered.
 */
#include "core/timer_test.h"

namespace mova {

void timer_test(Hardware& hw, Console& console) {
  for (int step = 0; step < 20; ++step) {
    // Shows 0 to 9, two steps each.
    console.format("[ %1d ]\r", step / 2);
    if (step % 2 == 0) {
      raise_lines(hw, hw.line_record.vpp_mask);
    } else {
      lower_lines(hw, hw.line_record.vpp_mask);
    }
    for (int pulse = 0; pulse < 50; ++pulse) {
      clock_one(hw);
      wait_10ms(hw);
    }
  }
}

}  // namespace mova
