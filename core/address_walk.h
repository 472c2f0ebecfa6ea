// The one shape of every pass over consecutive chip addresses, in both
// programs: the progress before each address, the work at that address, and
// Increment Address between addresses. After the last address the counter
// either stays on it (movaf84, whose next pass enters programming mode
// afresh) or moves on to the next (mova509, whose areas follow each other
// in the counter's one sweep).
#pragma once

#include "core/frames.h"
#include "core/line_port.h"

namespace mova {

enum class AfterLast { stay, move_on };

// Progress(address) shows where the walk is; Work(address) returns 0 to go
// on and 1 to stop the walk. The walk returns 1 when the work stopped it,
// else 0; a stopped walk leaves the counter on the address it stopped at.
template <typename Progress, typename Work>
int walk_addresses(Hardware& hw, int first, int last, AfterLast after_last, Progress progress,
                   Work work) {
  for (int address = first; address <= last; ++address) {
    progress(address);
    if (work(address) != 0) return 1;
    if (address < last || after_last == AfterLast::move_on) increment_address(hw);
  }
  return 0;
}

}  // namespace mova
