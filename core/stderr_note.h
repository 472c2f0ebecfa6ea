// Notes about the chip that do not belong in the console's transcript: one
// line on stderr, "program: text", in the user's language and the console's
// encoding.
#pragma once

#include "core/console.h"

namespace mova {

// printf-style, like Console::format; the format comes through tr(). What
// the console holds is written first, so the note follows it on a terminal
// that shows both.
void stderr_note(Console& console, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace mova
