#include "c509/program_word.h"

#include "core/frames.h"

namespace mova::c509 {

WordResult program_word(Hardware& hw, std::uint16_t value, std::uint16_t mask, Pulse pulse) {
  std::uint16_t v = value;
  std::uint16_t r = 0;
  for (int tries = 0; tries < max_pulses; ++tries) {
    load_word(hw, 2, v);
    send_command(hw, 8);  // Begin Programming
    wait_10ms(hw);
    if (pulse == Pulse::program_word) unit_delay(hw);
    end_programming(hw);
    r = read_word(hw, 4);
    // Later tries load only the masked bits.
    v = static_cast<std::uint16_t>(v & mask);
    r = static_cast<std::uint16_t>(r & mask);
    if (r == v) return WordResult{true, v, r};
  }
  return WordResult{false, v, r};
}

}  // namespace mova::c509
