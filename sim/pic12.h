// The 12-bit-core parts: the one-time-programmable PIC12C508/509, whose
// EPROM cells take programming pulses from Begin to End Programming and stay
// protected for ever, and the flash PIC12F508/509, written once per word in
// a timed write and cleared by Bulk Erase. Bits go from 1 to 0 only on both.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sim/command_table.h"
#include "sim/serial_chip.h"

namespace mova::sim {

enum class Pic12Op : std::uint8_t {
  load,
  read,
  increment,
  begin_programming,
  end_programming,
  bulk_erase,
};

using Pic12Command = CommandRow<Pic12Op>;

// How a cell takes what Begin to End Programming gives it.
enum class Pic12Write {
  // Each pulse of at least write_us counts; a word takes its value once it
  // has had the chip's number of pulses (the configuration word also needs
  // config_write_us of pulse time in all).
  eprom_pulses,
  // One write of at least write_us from Begin to End; a shorter one leaves
  // the word as it was. After End the chip needs busy_after_end_us before
  // the next command.
  flash_timed,
};

// Where the counter stands when Bulk Erase comes decides what goes.
struct Pic12EraseScope {
  // On the configuration word or in program memory: program memory (the
  // calibration word included) and the configuration word.
  // In the ID region (the ID words and the backup after them): those too.
  std::uint64_t erase_us;
};

// What differs between the models: one row each (sim/chip_models.cpp).
struct Pic12Model {
  std::string_view name;
  std::uint16_t program_words;  // the last one holds the oscillator calibration
  // A protected chip reads 0 over [protected_from, protected_to).
  std::uint16_t protected_from;
  std::uint16_t protected_to;
  // The counter after entry, where the configuration word is; counting
  // wraps to 0 at counter_span (and never comes back to the configuration
  // word when that lies beyond it).
  std::uint16_t config_counter;
  std::uint16_t counter_span;
  // The words after program memory: four ID words, and on the flash parts
  // the backup of the calibration word.
  std::uint16_t id_region_words;
  bool calibration_backup;
  // Command codes are matched on these bits (the flash parts ignore 5-4).
  std::uint8_t command_bits;
  std::span<const Pic12Command> commands;
  std::uint32_t hold_us;  // Vpp rise to the first clock edge
  Pic12Write write;
  std::uint64_t write_us;
  std::uint64_t config_write_us;
  std::uint64_t busy_after_end_us;
  std::optional<Pic12EraseScope> erase;
  // Configuration bits the chip does not implement; they read 1.
  std::uint16_t config_unimplemented_bits;
};

// The command tables of the two kinds.
// clang-format off
inline constexpr Pic12Command pic12c5xx_commands[] = {
    {0x02, Frame::data_in,  Pic12Op::load,              "Load Data for Program Memory"},
    {0x04, Frame::data_out, Pic12Op::read,              "Read Data from Program Memory"},
    {0x06, Frame::none,     Pic12Op::increment,         "Increment Address"},
    {0x08, Frame::none,     Pic12Op::begin_programming, "Begin Programming"},
    {0x0E, Frame::none,     Pic12Op::end_programming,   "End Programming"},
};
inline constexpr Pic12Command pic12f5xx_commands[] = {
    {0x02, Frame::data_in,  Pic12Op::load,              "Load Data for Program Memory"},
    {0x04, Frame::data_out, Pic12Op::read,              "Read Data from Program Memory"},
    {0x06, Frame::none,     Pic12Op::increment,         "Increment Address"},
    {0x08, Frame::none,     Pic12Op::begin_programming, "Begin Programming"},
    {0x0E, Frame::none,     Pic12Op::end_programming,   "End Programming"},
    {0x09, Frame::none,     Pic12Op::bulk_erase,        "Bulk Erase Program Memory"},
};
// clang-format on

// The name of what the model does with a command code; empty for a code
// it ignores.
std::string_view pic12_command_name(const Pic12Model& model, std::uint8_t code);

// What differs between two chips of one model.
struct Pic12Chip {
  // MOVLW with the factory calibration, in the last program word (and in
  // the backup word where the model has one).
  std::uint16_t osccal = 0xC40;
  unsigned pulses = 1;  // EPROM: pulses a word takes before it reads back as written
};

class Pic12 : public SerialChip {
 public:
  // A new chip: blank but for the calibration word and its backup.
  Pic12(const Pic12Model& model, const Pic12Chip& chip);

  std::vector<MemoryArea> memory() override;

 private:
  struct Write {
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
  void command_starting(std::uint64_t time_us) override;
  Frame frame_of(std::uint8_t code) const override;
  void command(std::uint8_t code, std::uint64_t time_us) override;
  void loaded(std::uint8_t code, std::uint16_t word, std::uint64_t time_us) override;
  std::uint16_t read(std::uint8_t code, std::uint64_t time_us) override;

  const Pic12Command* find(std::uint8_t code) const;
  void end_write(std::uint64_t time_us);
  void take_pulse(const Write& write, std::uint64_t length, std::uint16_t& cell,
                  Progress& progress);
  void bulk_erase(std::uint64_t time_us);
  std::uint16_t* cell_at(std::uint16_t address, Progress** progress);
  bool is_config(const std::uint16_t* cell) const { return cell == &config_[0]; }
  bool code_protected() const;
  bool protected_cell(std::uint16_t address) const;

  const Pic12Model& model_;
  Pic12Chip chip_;
  std::vector<std::uint16_t> program_;
  std::vector<std::uint16_t> ids_;  // the ID words, then the backup
  std::vector<std::uint16_t> config_;
  std::vector<Progress> progress_;  // program words, ID region, configuration word

  std::uint16_t counter_ = 0;
  std::uint16_t latch_ = 0xFFF;
  std::optional<Write> write_;
  // The chip is busy until then (after End Programming, during an erase).
  std::uint64_t busy_until_ = 0;
  const char* busy_with_ = "";
};

}  // namespace mova::sim
