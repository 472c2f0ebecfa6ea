/*
 * Prints a prompt, reads one answer and ends the line; confirm reduces that answer to yes or no.
 */
#include "core/confirm.h"

namespace mova {

Answer confirm_answer(Console& console, std::string_view prompt) {
  console.print(prompt);
  const Answer answer = console.read_answer();
  console.print("\n");
  return answer;
}

bool confirm(Console& console, std::string_view prompt) {
  return confirm_answer(console, prompt).is(1);
}

}  // namespace mova
