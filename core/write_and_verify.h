// The pieces both programs' write-and-verify operation shares: the write
// prompt, the pause between writing and verifying, the note of a protected
// chip and the closing line.
#pragma once

#include "core/console.h"
#include "core/line_port.h"

namespace mova {

// The prompt before anything is written: true only for the answer 1.
bool confirm_write(Console& console);

// Lines off for about 2 ms (20 unit delays), so that the verify stage enters
// programming mode afresh.
void pause_after_writing(Hardware& hw);

// A chip whose configuration word turned code protection on reads its
// protected areas as zeros: they were compared right after each write.
void note_protected_areas_checked(Console& console);

// The closing line of a completed run: written and verified, or verified only.
void print_run_complete(Console& console, bool verify_only);

}  // namespace mova
