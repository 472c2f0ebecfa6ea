// mova-vport's run: the virtual port made ready, the command started with
// the preloaded library, its end waited for, and the totals told.
#pragma once

#include "vport/vport_options.h"

namespace mova::vport {

// Returns mova-vport's exit status.
int run_with_virtual_port(const VportOptions& options);

}  // namespace mova::vport
