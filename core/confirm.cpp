#include "core/confirm.h"

namespace mova {

bool confirm(Console& console, std::string_view prompt) {
  console.print(prompt);
  const Answer answer = console.read_answer();
  console.print("\n");
  return answer.is(1);
}

}  // namespace mova
