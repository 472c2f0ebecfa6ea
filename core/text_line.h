// Reads one text line of mova.ini or of a HEX file.
#pragma once

#include <cstdio>

#include "core/console.h"

namespace mova {

// One line of at most 254 characters and its terminating zero byte; one
// buffer serves both files, which are never read at the same time.
struct LineBuffer {
  static constexpr unsigned capacity = 254;
  char text[capacity + 2] = {};
};

// Reads one line into the buffer, without its line end, and returns the
// number of characters stored (255 together with the too-long error). A line
// ends in CR LF or in a bare LF, or at the end of the file; a CR that is not
// followed by LF is an error. Errors print their message and set abort_flag.
unsigned read_text_line(std::FILE* stream, LineBuffer& buffer, Console& console, bool& abort_flag);

}  // namespace mova
