// The line mova-vport prints at its end.
#pragma once

#include <string>

#include "vport/shared_state.h"

namespace mova::vport {

// "mova-vport: N modem-control calls, ..." without the line end. Line
// changes count the calls that changed at least one line, reads the TIOCMGET
// calls: with no redundant call, the calls are the sum of the two.
std::string summary_line(const SharedState& state);

}  // namespace mova::vport
