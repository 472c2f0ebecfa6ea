#include "core/stderr_note.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace mova {

void stderr_note(Console& console, const char* fmt, ...) {
  char text[1024];
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  if (n < 0) return;
  console.flush();
  Console err(STDERR_FILENO, -1, console.encoding());
  err.print_native(std::string(program_invocation_short_name) + ": ");
  err.print(text);
  err.print("\n");
  err.flush();
}

}  // namespace mova
