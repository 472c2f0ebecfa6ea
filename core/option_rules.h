// The options of both programs: one letter after '/', folded to lower case,
// the rest of the argument ignored. Each program lists its letters, the flag
// each sets, and when each is refused.
#pragma once

#include <span>
#include <string_view>

#include "core/console.h"

namespace mova {

struct OptionRule {
  char letter;
  bool* flag;
  bool refused;              // refused as things stand (a clashing option is set)
  std::string_view message;  // printed when refused
};

// The option letter of an argument beginning with '/', or '\0' for "/" alone.
char option_letter(std::string_view argument);

// Sets the flag of the letter's rule. A refused option, or a letter without a
// rule ("無効なオプションが有ります！"), prints its message and returns false.
bool apply_option(char letter, std::span<const OptionRule> rules, Console& console);

}  // namespace mova
