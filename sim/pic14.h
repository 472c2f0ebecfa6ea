// The 14-bit-core parts with flash or EEPROM memory: PIC16C84, PIC16F84,
// PIC16F84A, and their successors PIC16F627A, PIC16F628A, PIC16F648A.
// Writes are internally timed cycles; the chip erases electrically and can
// be code-protected and unprotected again.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/serial_chip.h"

namespace mova::sim {

enum class Pic14Op : std::uint8_t {
  load_configuration,
  load_program,
  load_data,
  read_program,
  read_data,
  increment,
  erase_program_cycle,
  program_only_cycle,
  bulk_erase_program,
  bulk_erase_data,
  disable_setup_1,
  disable_setup_2,
};

struct Pic14Command {
  std::uint8_t code;
  // Bits of the code the chip does not look at.
  std::uint8_t dont_care;
  Frame frame;
  Pic14Op op;
  std::string_view name;  // as Microchip's programming documents name it
};

// The command tables of the family. The PIC16F84's; the 16F84A adds Begin
// Programming Only Cycle (0x18); the 16F62xA's code 8 programs without
// erasing, and bits 5-4 of every code are don't-care but for code 8, whose
// bit 4 must be 0 (0x18 is no command there).
// clang-format off
inline constexpr Pic14Command pic16f84_commands[] = {
    {0x00, 0, Frame::data_in,  Pic14Op::load_configuration,  "Load Configuration"},
    {0x01, 0, Frame::none,     Pic14Op::disable_setup_1,     "Bulk Erase Setup 1"},
    {0x02, 0, Frame::data_in,  Pic14Op::load_program,        "Load Data for Program Memory"},
    {0x03, 0, Frame::data_in,  Pic14Op::load_data,           "Load Data for Data Memory"},
    {0x04, 0, Frame::data_out, Pic14Op::read_program,        "Read Data from Program Memory"},
    {0x05, 0, Frame::data_out, Pic14Op::read_data,           "Read Data from Data Memory"},
    {0x06, 0, Frame::none,     Pic14Op::increment,           "Increment Address"},
    {0x07, 0, Frame::none,     Pic14Op::disable_setup_2,     "Bulk Erase Setup 2"},
    {0x08, 0, Frame::none,     Pic14Op::erase_program_cycle, "Begin Erase/Programming Cycle"},
    {0x09, 0, Frame::none,     Pic14Op::bulk_erase_program,  "Bulk Erase Program Memory"},
    {0x0B, 0, Frame::none,     Pic14Op::bulk_erase_data,     "Bulk Erase Data Memory"},
};
// clang-format on
inline constexpr auto pic16f84a_commands = [] {
  std::array<Pic14Command, std::size(pic16f84_commands) + 1> table{};
  std::copy(std::begin(pic16f84_commands), std::end(pic16f84_commands), table.begin());
  table.back() = {0x18, 0, Frame::none, Pic14Op::program_only_cycle, "Begin Programming Only Cycle"};
  return table;
}();
// clang-format off
inline constexpr Pic14Command pic16f62xa_commands[] = {
    {0x00, 0x30, Frame::data_in,  Pic14Op::load_configuration, "Load Configuration"},
    {0x02, 0x30, Frame::data_in,  Pic14Op::load_program,       "Load Data for Program Memory"},
    {0x03, 0x30, Frame::data_in,  Pic14Op::load_data,          "Load Data for Data Memory"},
    {0x04, 0x30, Frame::data_out, Pic14Op::read_program,       "Read Data from Program Memory"},
    {0x05, 0x30, Frame::data_out, Pic14Op::read_data,          "Read Data from Data Memory"},
    {0x06, 0x30, Frame::none,     Pic14Op::increment,          "Increment Address"},
    {0x08, 0x20, Frame::none,     Pic14Op::program_only_cycle, "Begin Programming Only Cycle"},
    {0x09, 0x30, Frame::none,     Pic14Op::bulk_erase_program, "Bulk Erase Program Memory"},
    {0x0B, 0x30, Frame::none,     Pic14Op::bulk_erase_data,    "Bulk Erase Data Memory"},
};
// clang-format on

// What Bulk Erase Program Memory and Bulk Erase Data Memory take, and how
// long they run. Program memory always goes with the first, the data EEPROM
// with the second.
struct Pic14BulkErase {
  // A timed cycle, lost when a command comes before it has finished; none:
  // the erase is done at once.
  std::optional<std::uint32_t> erase_us;
  // The configuration word (and its protection) goes with program memory.
  bool takes_config_word;
  // The ID words go too while the counter stands in [ids_from, ids_to].
  std::optional<std::array<std::uint16_t, 2>> ids_by_counter;
  // The data EEPROM goes with program memory while it is protected.
  bool takes_protected_data;
};

// What differs between the models: one row each (sim/chip_models.cpp).
struct Pic14Model {
  std::string_view name;
  std::uint16_t program_words;  // decoded from the low bits of the counter
  std::uint16_t data_bytes;     // data EEPROM, decoded from the low bits of the counter
  std::span<const Pic14Command> commands;
  // Counting past the last program word goes back to 0 instead of on
  // towards configuration space.
  bool user_space_wraps;
  // The cycles' times, for the models whose table has the command.
  std::optional<std::uint32_t> erase_program_us;  // Begin Erase/Programming Cycle
  std::optional<std::uint32_t> program_only_us;   // Begin Programming Only Cycle
  // A data EEPROM write takes this long, whatever the cycle; nothing: the
  // cycle's own time.
  std::optional<std::uint32_t> data_write_us;
  // A data EEPROM write erases the byte first, whatever the cycle.
  bool data_write_erases;
  Pic14BulkErase bulk_erase;
  std::optional<std::uint16_t> device_id;  // read at 0x2006
  // Program memory, and the data EEPROM, are protected while all these
  // configuration word bits are 0.
  std::uint16_t protect_bits;
  std::uint16_t data_protect_bits;
  // Configuration word bits the chip does not implement; they read 1.
  std::uint16_t config_unimplemented_bits;
};

// The name of what the model does with a command code; empty for a code it
// ignores.
std::string_view pic14_command_name(const Pic14Model& model, std::uint8_t code);

class Pic14 : public SerialChip {
 public:
  // A blank chip.
  explicit Pic14(const Pic14Model& model);

  void finish(std::uint64_t time_us) override;
  std::vector<MemoryArea> memory() override;

  enum class CycleKind { erase_program, program_only, protect_disable, bulk_program, bulk_data };

 private:
  struct Latch {
    std::uint16_t value = 0x3FFF;
    bool data_memory = false;  // loaded for the data EEPROM, else program or configuration space
  };
  struct Cycle {
    CycleKind kind;
    std::uint64_t start;
    std::uint64_t end;
    std::uint16_t address;
    Latch latch;
  };

  void entered(std::uint64_t time_us) override;
  void left(std::uint64_t time_us) override;
  void command_starting(std::uint64_t time_us) override;
  Frame frame_of(std::uint8_t code) const override;
  void command(std::uint8_t code, std::uint64_t time_us) override;
  void loaded(std::uint8_t code, std::uint16_t word, std::uint64_t time_us) override;
  std::uint16_t read(std::uint8_t code, std::uint64_t time_us) override;

  void start_cycle(CycleKind kind, std::uint32_t duration_us, std::uint64_t time_us);
  void start_write(CycleKind kind, std::uint32_t duration_us, std::uint64_t time_us);
  void settle(std::uint64_t time_us);
  void complete(const Cycle& cycle);
  void write(const Cycle& cycle);
  void erase_all();
  void bulk_erase_program(std::uint16_t counter);
  bool code_protected() const;
  bool data_protected() const;
  std::uint16_t* program_space_cell(std::uint16_t address);
  std::uint16_t read_program_space(std::uint16_t address) const;
  bool is_id_cell(const std::uint16_t* cell) const;
  std::string cycle_text(const Cycle& cycle) const;

  const Pic14Model& model_;
  std::vector<std::uint16_t> program_;
  std::array<std::uint16_t, 4> ids_;
  std::array<std::uint16_t, 1> config_;
  std::vector<std::uint16_t> data_;

  std::uint16_t counter_ = 0;
  Latch latch_;
  int setup_step_ = 0;  // commands 1 then 7 of the code-protect disable sequence seen
  std::optional<Cycle> cycle_;
};

}  // namespace mova::sim
