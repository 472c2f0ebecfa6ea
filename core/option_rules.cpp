/*
 * Reduces an argument to one lower-case letter and looks it up in the caller's table, where the
 * first row with that letter decides.
 */
#include "core/option_rules.h"

#include <cctype>

#include "core/messages.h"

namespace mova {

char option_letter(std::string_view argument) {
  // tolower is undefined for negative char values, hence the unsigned cast.
  return argument.size() >= 2
             ? static_cast<char>(std::tolower(static_cast<unsigned char>(argument[1])))
             : '\0';
}

bool apply_option(char letter, std::span<const OptionRule> rules, Console& console) {
  for (const OptionRule& rule : rules) {
    if (rule.letter != letter) continue;
    if (rule.refused) {
      console.put_line(tr(rule.message));
      return false;
    }
    *rule.flag = true;
    return true;
  }
  console.put_line(tr("無効なオプションが有ります！"));
  return false;
}

}  // namespace mova
