// Programming one word of the one-time-programmable EPROM: pulses until it
// reads back right, at most eight.
#pragma once

#include <cstdint>

#include "c509/commands.h"
#include "core/line_port.h"

namespace mova::c509 {

enum class Pulse {
  program_word,  // wait_10ms and one unit_delay: program and ID words
  config_word,   // wait_10ms alone: the configuration word
};

struct WordResult {
  bool programmed;
  std::uint16_t file;  // the file's value, masked
  std::uint16_t rom;   // the value last read back, masked
};

inline constexpr int max_pulses = 8;

// Programs the word at the chip's current address. A word that reads back
// right gets no further pulse.
WordResult program_word(Hardware& hw, const Commands& commands, std::uint16_t value,
                        std::uint16_t mask, Pulse pulse);

}  // namespace mova::c509
