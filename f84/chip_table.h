// movaf84's chips, one row each: everything the program knows of a chip.
// The options choose a row once per run (/a, /c, or neither).
//
// A chip that differs from these only in sizes and codes is one more row
// here (and one in the simulator's table, sim/chip_models.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/hex_areas.h"
#include "core/messages.h"
#include "f84/commands.h"
#include "f84/compare_masks.h"
#include "f84/run_options.h"

namespace mova::f84 {

// The cycle that programs each loaded word.
enum class ProgramCycle {
  erase_then_program,  // Begin Erase/Programming Cycle (8): erases the word first
  program_only,        // Begin Programming Only Cycle (0x18)
};

// How program memory and the ID/configuration area are erased.
enum class EraseMethod {
  // Load 0x3FFF as the configuration word, then commands 1, 7, 8, 1, 7:
  // the code-protect disable sequence, which erases a protected chip too.
  protect_disable_sequence,
};

// Where a chip of the family that has a device ID answers with it.
inline constexpr std::int16_t device_id_address = 0x2006;

// A device ID: the part's number, with a revision in the bits below it.
struct DeviceId {
  std::uint16_t value;
  std::uint16_t revision_bits;
  constexpr bool matches(std::uint16_t id) const {
    return (id & static_cast<std::uint16_t>(~revision_bits & 0x3FFF)) == value;
  }
};

struct ChipRow {
  std::string_view name;
  // The option that chooses the row (/a, /c); null for the row chosen when
  // no such option is given, which chip_rows lists first.
  bool RunOptions::*option;
  // Program memory, the ID/configuration locations, the data EEPROM, in the
  // order records must come.
  HexArea areas[3];
  std::int16_t config_word_address;
  ProgramCycle cycle;
  EraseMethod erase;
  // The configuration word's compare masks right after its write and at the
  // verify stage; an erased chip reads the verify mask's bits all set.
  CompareMasks config_word_written;
  CompareMasks config_word_verified;
  // Code protection is on when every one of these bits is 0.
  std::uint16_t code_protect_bits;
  // PWRTE (bit 3): 1 enables the power-up timer, or 0 does.
  bool pwrte_active_high;
  // The device ID, for the chips that have one (the others read 0x3FFF at
  // device_id_address, as an empty socket does).
  std::optional<DeviceId> device_id = std::nullopt;
  Commands commands = pic16f84_commands;

  const HexArea& program() const { return areas[0]; }
  const HexArea& config() const { return areas[1]; }
  const HexArea& data() const { return areas[2]; }
};

inline constexpr std::uint8_t begin_programming_command(const ChipRow& chip) {
  switch (chip.cycle) {
    case ProgramCycle::erase_then_program:
      return chip.commands.begin_erase_programming;
    case ProgramCycle::program_only:
      return chip.commands.begin_programming_only;
  }
  return chip.commands.begin_erase_programming;
}

// The areas every chip of the family has: 1K program words, four ID words,
// three untouched locations (reserved, the 16F84A's device ID) and the
// configuration word at 0x2000-0x2007, 64 bytes of data EEPROM at 0x2100.
inline constexpr HexArea program_memory(std::int16_t last) {
  return {.cells = ImageCells::program,
          .base = 0,
          .last = last,
          .summary = tr_noop("    code --- [%5d] step\n")};
}
inline constexpr HexArea id_and_config{.cells = ImageCells::config,
                                       .base = 0x2000,
                                       .last = 0x2007,
                                       .untouched_first = 4,
                                       .untouched_count = 3};
inline constexpr HexArea data_eeprom(std::int16_t last) {
  return {.cells = ImageCells::data,
          .base = 0x2100,
          .last = last,
          .summary = tr_noop("    data --- [%5d] Byt\n")};
}

// clang-format off
// PIC16F84: Begin Erase/Programming Cycle; CP in bits 13-4; PWRTE active low.
inline constexpr ChipRow pic16f84_row{
    "pic16f84", nullptr, {program_memory(0x3FF), id_and_config, data_eeprom(0x213F)}, 0x2007,
    ProgramCycle::erase_then_program, EraseMethod::protect_disable_sequence,
    {0xFFFF, 0xFFFF}, {0x3FFF, 0x3FFF}, 0x3FF0, false};
// PIC16F84A: as the 16F84, but each word goes in with Begin Programming Only.
inline constexpr ChipRow pic16f84a_row{
    "pic16f84a", &RunOptions::opt_f84a, {program_memory(0x3FF), id_and_config, data_eeprom(0x213F)}, 0x2007,
    ProgramCycle::program_only, EraseMethod::protect_disable_sequence,
    {0xFFFF, 0xFFFF}, {0x3FFF, 0x3FFF}, 0x3FF0, false, DeviceId{0x0560, 0x001F}};
// PIC16C84: a 5-bit configuration word; CP is bit 4 alone; PWRTE active high.
inline constexpr ChipRow pic16c84_row{
    "pic16c84", &RunOptions::opt_c84, {program_memory(0x3FF), id_and_config, data_eeprom(0x213F)}, 0x2007,
    ProgramCycle::erase_then_program, EraseMethod::protect_disable_sequence,
    {0x001F, 0x001F}, {0x001F, 0x001F}, 0x0010, true};
// clang-format on

inline constexpr const ChipRow* chip_rows[] = {&pic16f84_row, &pic16f84a_row, &pic16c84_row};

inline const ChipRow& chip_row(const RunOptions& options) {
  for (const ChipRow* row : chip_rows) {
    if (row->option != nullptr && options.*(row->option)) return *row;
  }
  return *chip_rows[0];
}

inline bool enables_code_protection(std::uint16_t config_word, const ChipRow& chip) {
  return (config_word & chip.code_protect_bits) == 0;
}

}  // namespace mova::f84
