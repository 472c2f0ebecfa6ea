/*
 * Puts the name and message out in a single formatted write to stderr.
 */
#include "core/stderr_line.h"

#include <cerrno>
#include <cstdio>

namespace mova {

void say_on_stderr(std::string_view who, std::string_view message) {
  // The precisions bound both texts, since a string_view need not end in a zero byte.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(who.size()), who.data(),
               static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
}

std::string_view running_program_name() {
  return program_invocation_short_name;
}

}  // namespace mova
