#include "c509/program_word.h"

#include "core/frames.h"

namespace mova::c509 {

void wait_units(Hardware& hw, int units) {
  for (int i = 0; i < units; ++i) unit_delay(hw);
}

WordResult program_word(Hardware& hw, const ChipRow& chip, std::uint16_t value,
                        std::uint16_t mask, Pulse pulse) {
  const Commands& commands = chip.commands;
  const WriteCycle& cycle = chip.cycle;
  const auto v = static_cast<std::uint16_t>(value & mask);
  std::uint16_t r = 0;
  for (int tries = 0; tries < cycle.tries; ++tries) {
    // Every try loads the word as the file gives it. Loading only the
    // compared bits on a later try would program the bits outside the mask
    // (the configuration word's unused bits 11-5, an ID word's upper bits)
    // to 0 on the EPROM, for good.
    load_word(hw, commands.load_data, value);
    send_command(hw, commands.begin_programming);
    wait_units(hw, pulse == Pulse::program_word ? cycle.word_units : cycle.config_units);
    send_command(hw, commands.end_programming);
    wait_units(hw, cycle.after_end_units);
    r = static_cast<std::uint16_t>(read_word(hw, commands.read_data) & mask);
    if (r == v) return WordResult{true, v, r};
  }
  return WordResult{false, v, r};
}

}  // namespace mova::c509
