/*
 * Gathers one stderr line piece by piece and writes it when the object dies. The constructor
 * flushes the console first; format and vformat go through text, which encodes, while native
 * appends bytes unchanged.
 */
#include "core/stderr_notice.h"

#include <cstdarg>
#include <cstdio>

#include "core/stderr_line.h"

namespace mova {

StderrNotice::StderrNotice(Console& console) : console_(console) { console.flush(); }

// A temporary therefore prints at the end of its full expression, even when nothing was added.
StderrNotice::~StderrNotice() { say_on_stderr(running_program_name(), line_); }

StderrNotice& StderrNotice::text(std::string_view utf8) {
  line_ += console_.encoded(utf8);
  return *this;
}

StderrNotice& StderrNotice::format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vformat(fmt, args);
  va_end(args);
  return *this;
}

StderrNotice& StderrNotice::vformat(const char* fmt, va_list args) {
  // The measuring call uses up its argument list, so it gets a copy and args stays usable for the
  // second pass.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, again);
  va_end(again);
  if (n <= 0) return *this;
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), fmt, args);
  text.resize(static_cast<std::size_t>(n));
  return this->text(text);
}

StderrNotice& StderrNotice::native(std::string_view bytes) {
  line_ += bytes;
  return *this;
}

void stderr_note(Console& console, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  StderrNotice(console).vformat(fmt, args);
  va_end(args);
}

}  // namespace mova
