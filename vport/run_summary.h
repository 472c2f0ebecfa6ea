// The line mova-vport prints at its end.
#pragma once

#include <string>

#include "vport/shared_state.h"

namespace mova::vport {

// "mova-vport: N modem-control calls, ..." without the line end. Line
// changes count each line that changed, with the calls that changed at least
// one; reads count the TIOCMGET calls: with no redundant call, the calls are
// the changing calls and the reads.
std::string summary_line(const SharedState& state);

}  // namespace mova::vport
