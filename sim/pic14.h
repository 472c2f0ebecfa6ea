// The 14-bit-core parts with flash or EEPROM memory: PIC16C84, PIC16F84,
// PIC16F84A. Writes are internally timed cycles; the chip erases
// electrically and can be code-protected and unprotected again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/serial_chip.h"

namespace mova::sim {

// What differs between the models of the family.
struct Pic14Model {
  std::string_view name;
  std::uint16_t program_words;     // decoded from the low bits of the counter
  std::uint16_t data_bytes;        // data EEPROM, decoded from the low bits of the counter
  std::uint32_t erase_program_us;  // Begin Erase/Programming Cycle (8)
  std::uint32_t program_only_us;   // Begin Programming Only Cycle (0x18); 0: no such command
  std::optional<std::uint16_t> device_id;  // read at 0x2006
  // Code protection is on while all these configuration word bits are 0.
  std::uint16_t protect_bits;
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

 private:
  enum class CycleKind { erase_program, program_only, protect_disable };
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
  void settle(std::uint64_t time_us);
  void complete(const Cycle& cycle);
  void erase_all();
  bool code_protected() const;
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
