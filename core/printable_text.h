// Text that came from outside the program (a setting from the environment,
// a line of a file) made safe to show on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mova {

// Every byte that is no printable ASCII (a control character, a NUL, a byte
// of another encoding) as '?', so that the text cannot move the cursor or
// change colours; longer than longest, its start and "..." in longest bytes.
std::string printable_text(std::string_view text, std::size_t longest);

// The same for a message that may quote such text amid the program's own
// words, which may be in the user's language: only the control bytes become
// '?', and a message longer than longest keeps its start and "...".
std::string without_control_bytes(std::string_view text, std::size_t longest);

}  // namespace mova
