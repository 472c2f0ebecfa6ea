// The yes/no prompts of both programs: 1 goes on, anything else stops.
#pragma once

#include <string_view>

#include "core/console.h"

namespace mova {

// Prints the prompt (it names 1 for go and 0 for stop), reads one answer and
// prints "\n". True only for the answer 1; a line that is not a number, or
// the end of input, declines.
bool confirm(Console& console, std::string_view prompt);

// The same prompt, for a caller that must tell the end of input apart from
// a plain "no": returns the answer itself.
Answer confirm_answer(Console& console, std::string_view prompt);

}  // namespace mova
