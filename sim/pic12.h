// The 12-bit-core one-time-programmable parts: PIC12C508, PIC12C509.
// EPROM cells take programming pulses from Begin to End Programming; bits go
// from 1 to 0 only, and code protection is for ever.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/serial_chip.h"

namespace mova::sim {

// What differs between the models of the family.
struct Pic12Model {
  std::string_view name;
  std::uint16_t program_words;  // the last one holds the oscillator calibration
  // A protected chip reads 0 from here to the end of program memory.
  std::uint16_t protected_from;
};

// The name of what the family does with a command code; empty for a code
// it ignores.
std::string_view pic12_command_name(std::uint8_t code);

// What differs between two chips of one model.
struct Pic12Chip {
  std::uint16_t osccal = 0xC40;  // MOVLW with the factory calibration, in the last program word
  unsigned pulses = 1;           // pulses a word takes before it reads back as written
};

class Pic12 : public SerialChip {
 public:
  // A new chip: blank but for the calibration word.
  Pic12(const Pic12Model& model, const Pic12Chip& chip);

  std::vector<MemoryArea> memory() override;

 private:
  struct Pulse {
    std::uint64_t start;
    std::uint16_t address;
    std::uint16_t data;
  };
  // How far a cell has come towards a value: pulses of that value so far.
  struct Progress {
    std::uint16_t data = 0;
    unsigned pulses = 0;
    std::uint64_t time_us = 0;
  };

  void entered(std::uint64_t time_us) override;
  void left(std::uint64_t time_us) override;
  Frame frame_of(std::uint8_t code) const override;
  void command(std::uint8_t code, std::uint64_t time_us) override;
  void loaded(std::uint8_t code, std::uint16_t word, std::uint64_t time_us) override;
  std::uint16_t read(std::uint8_t code, std::uint64_t time_us) override;

  void end_pulse(std::uint64_t time_us);
  std::uint16_t* cell_at(std::uint16_t address, Progress** progress);
  bool code_protected() const;
  bool protected_cell(std::uint16_t address) const;

  const Pic12Model& model_;
  Pic12Chip chip_;
  std::vector<std::uint16_t> program_;
  std::array<std::uint16_t, 4> ids_;
  std::array<std::uint16_t, 1> config_;
  std::vector<Progress> progress_;  // program words, ID words, configuration word

  std::uint16_t counter_ = 0;
  std::uint16_t latch_ = 0xFFF;
  std::optional<Pulse> pulse_;
};

}  // namespace mova::sim
