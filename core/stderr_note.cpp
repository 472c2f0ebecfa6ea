/*
 * Formats into a fixed buffer, flushes the console, then sends the encoded text to stderr.
 */
#include "core/stderr_note.h"

#include <cstdarg>
#include <cstdio>

#include "core/stderr_line.h"

namespace mova {

void stderr_note(Console& console, const char* fmt, ...) {
  // Text beyond 1023 bytes is cut off.
  char text[1024];
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  if (n < 0) return;
  console.flush();
  say_on_stderr(running_program_name(), console.encoded(text));
}

}  // namespace mova
