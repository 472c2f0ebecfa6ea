#include "c509/program_word.h"

#include "c509/commands.h"
#include "core/frames.h"

namespace mova::c509 {

WordResult program_word(Hardware& hw, const Commands& commands, std::uint16_t value,
                        std::uint16_t mask, Pulse pulse) {
  const auto v = static_cast<std::uint16_t>(value & mask);
  std::uint16_t r = 0;
  for (int tries = 0; tries < max_pulses; ++tries) {
    // Every try loads the word as the file gives it. Loading only the
    // compared bits on a later try would program the bits outside the mask
    // (the configuration word's unused bits 11-5, an ID word's upper bits)
    // to 0 on the EPROM, for good.
    load_word(hw, commands.load_data, value);
    send_command(hw, commands.begin_programming);
    wait_10ms(hw);
    if (pulse == Pulse::program_word) unit_delay(hw);
    send_command(hw, commands.end_programming);
    r = static_cast<std::uint16_t>(read_word(hw, commands.read_data) & mask);
    if (r == v) return WordResult{true, v, r};
  }
  return WordResult{false, v, r};
}

}  // namespace mova::c509
