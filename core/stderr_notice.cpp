#include "core/stderr_notice.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>

#include "core/run_stop.h"

namespace mova {

StderrNotice::StderrNotice(Console& console) : err_(STDERR_FILENO, -1, console.encoding()) {
  console.flush();
  err_.print(program_invocation_short_name);
  err_.print(": ");
}

StderrNotice::~StderrNotice() {
  try {
    err_.print("\n");
    err_.flush();
  } catch (const RunStop&) {
    // A stop signal during the write: the run stops at its next step.
  }
}

StderrNotice& StderrNotice::text(std::string_view utf8) {
  err_.print(utf8);
  return *this;
}

StderrNotice& StderrNotice::format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  err_.vformat(fmt, args);
  va_end(args);
  return *this;
}

StderrNotice& StderrNotice::native(std::string_view bytes) {
  err_.print_native(bytes);
  return *this;
}

}  // namespace mova
