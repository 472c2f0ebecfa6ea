// A line for the user on stderr, in the console's language and encoding:
// the program's name, then the text. The console's own output is flushed
// first, so the line stands after what was printed before it, on a
// terminal as in a log of both streams. The line itself goes out through
// say_on_stderr, as every other stderr line does.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "core/console.h"

namespace mova {

class StderrNotice {
 public:
  explicit StderrNotice(Console& console);
  // Writes the line and its line end.
  ~StderrNotice();
  StderrNotice(const StderrNotice&) = delete;
  StderrNotice& operator=(const StderrNotice&) = delete;

  // UTF-8 text, converted as the console converts it.
  StderrNotice& text(std::string_view utf8);
  // printf-style; the format (translated) and its arguments are UTF-8.
  StderrNotice& format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  StderrNotice& vformat(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
  // Bytes already in the console's encoding (a file name from the command
  // line), written as they are.
  StderrNotice& native(std::string_view bytes);

 private:
  const Console& console_;
  std::string line_;
};

// A whole notice in one call, printf-style; the format comes through tr().
void stderr_note(Console& console, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace mova
