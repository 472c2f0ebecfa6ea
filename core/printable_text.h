// Text from outside the program (a file name typed by the user, a setting
// from the environment) shown on a terminal: every control byte becomes '?',
// so that an escape sequence in a name cannot move the cursor, change
// colours or retitle the window, and a name of any length is cut to one that
// fits a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mova {

// Bytes of 0x80 and above are kept: they are the characters of the
// console's encoding. A cut ends on a character boundary of UTF-8 and is
// marked with "...".
inline constexpr std::size_t shown_text_length = 64;
std::string printable_text(std::string_view bytes, std::size_t longest = shown_text_length);

}  // namespace mova
