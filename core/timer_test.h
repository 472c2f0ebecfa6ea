// The ten-second timer test: with a right timer_base it lasts ten seconds.
#pragma once

#include "core/console.h"
#include "core/line_port.h"

namespace mova {

// Twenty half-second steps: Vpp on in even steps, off in odd ones, and 50
// clock-and-data pulses 10 ms apart in each. Only the counter is printed.
void timer_test(Hardware& hw, Console& console);

}  // namespace mova
