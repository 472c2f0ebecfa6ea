// Programming one word the way the chip row's cycle says: an EPROM word
// takes pulses until it reads back right, at most eight; a flash word one
// timed write.
#pragma once

#include <cstdint>

#include "c509/chip_table.h"
#include "core/line_port.h"

namespace mova::c509 {

enum class Pulse {
  program_word,  // program and ID words
  config_word,   // the configuration word
};

struct WordResult {
  bool programmed;
  std::uint16_t file;  // the file's value, masked
  std::uint16_t rom;   // the value last read back, masked
};

// Programs the word at the chip's current address. A word that reads back
// right gets no further try.
WordResult program_word(Hardware& hw, const ChipRow& chip, std::uint16_t value,
                        std::uint16_t mask, Pulse pulse);

// `units` unit_delays: the row's waits.
void wait_units(Hardware& hw, int units);

}  // namespace mova::c509
