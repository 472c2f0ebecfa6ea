// movaf84's chips, one row each: everything the program knows of a chip,
// its programming method included. The options choose a row once per run
// (/a, /c, /p<part>, or none of them).
//
// A chip of a method the table already has is one more row here (and one in
// the simulator's table, sim/chip_models.cpp); a variant starts from its
// family's row and changes what differs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/hex_areas.h"
#include "core/messages.h"
#include "f84/commands.h"
#include "f84/compare_masks.h"
#include "f84/config_layout.h"
#include "f84/run_options.h"

namespace mova::f84 {

// The cycle that programs a loaded word.
enum class ProgramCycle {
  erase_then_program,  // Begin Erase/Programming Cycle: erases the word first
  program_only,        // Begin Programming Only Cycle
};

// How one area's words go in: Load, the cycle, the wait, Read back. Waits
// are in unit_delays (about 0.1 ms each; wait_10ms is 100).
struct AreaWrite {
  ProgramCycle cycle;
  int wait_units;
};

// How program memory with the ID words and the configuration word is erased.
enum class ProgramErase {
  // Load Configuration 0x3FFF, on to the configuration word, Load Data
  // 0x3FFF, commands 1, 7, 8, wait, 1, 7: the code-protect disable sequence,
  // which erases a protected chip too, its data EEPROM included.
  protect_disable_sequence,
  // Load Configuration 0x3FFF, so that the counter stands in the ID area,
  // then Bulk Erase Program Memory and a wait: program memory, IDs and
  // configuration word, protection cleared.
  bulk_erase,
};

// How the data EEPROM is erased on its own.
enum class DataErase {
  zero_each_byte,  // every byte written 0 and read back: erased reads 0x00
  bulk_erase,      // Bulk Erase Data Memory and a wait: erased reads 0xFF
};

struct ChipErase {
  ProgramErase program;
  DataErase data;
  int wait_units;
};

// A device ID: the part's number, with a revision in the bits below it.
struct DeviceId {
  std::uint16_t value;
  std::uint16_t revision_bits;
  constexpr bool matches(std::uint16_t id) const {
    return (id & static_cast<std::uint16_t>(~revision_bits & 0x3FFF)) == value;
  }
};

struct ChipRow {
  // The part name /p takes, in lower case, and as texts show it.
  std::string_view name;
  std::string_view display_name;
  // The option letter that chooses the row (/a, /c); null for a row chosen
  // by /p only, and for the row chosen when no option is given, which
  // chip_rows lists first.
  bool RunOptions::*option = nullptr;
  // How a user chooses the row, for texts that tell it.
  std::string_view choosing_option;
  // Program memory, the ID/configuration locations, the data EEPROM, in the
  // order records must come.
  HexArea areas[3];
  std::int16_t config_word_address;
  // Where a chip of the family that has a device ID answers with it.
  std::int16_t device_id_address;
  Commands commands;
  AreaWrite program_write;
  AreaWrite data_write;
  AreaWrite config_write;
  ChipErase erase;
  // The configuration word: its fields in the order the dialog asks and the
  // summary shows them, and the bits it does not use, written as 1.
  std::span<const ConfigField> config_fields;
  std::uint16_t config_unused_bits;
  // The configuration word's compare masks right after its write and at the
  // verify stage; an erased chip reads the verify mask's bits all set. A
  // read-out keeps the bits of config_word_bits.
  CompareMasks config_word_written;
  CompareMasks config_word_verified;
  std::uint16_t config_word_bits;
  // Program memory, and the data EEPROM, read as zeros when every one of
  // their bits is 0.
  std::uint16_t program_protect_bits;
  std::uint16_t data_protect_bits;
  // The device ID, for the chips that have one (the others read 0x3FFF at
  // device_id_address, as an empty socket does).
  std::optional<DeviceId> device_id = std::nullopt;

  const HexArea& program() const { return areas[0]; }
  const HexArea& config() const { return areas[1]; }
  const HexArea& data() const { return areas[2]; }
};

// The command of a cycle; a row's self-check makes sure it has each it uses.
inline std::uint8_t cycle_command(const ChipRow& chip, ProgramCycle cycle) {
  return cycle == ProgramCycle::program_only ? chip.commands.begin_programming_only.value()
                                             : chip.commands.begin_erase_programming.value();
}

// The areas of the family: program memory from 0, four ID words, three
// untouched locations (reserved, the device ID) and the configuration word
// at 0x2000-0x2007, the data EEPROM at 0x2100.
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

// The configuration word fields of the PIC16F84 family: FOSC1:0 in bits
// 1-0, WDTE in bit 2, PWRTE in bit 3 and CP in bits 13-4 (the 16C84's bit 4
// alone, bits 13-5 left 0).
inline constexpr ConfigChoice four_oscillators[] = {
    {0, "      [ LP_OSC ]"}, {1, "      [ XT_OSC ]"}, {2, "      [ HS_OSC ]"}, {3, "      [ RC_OSC ]"}};
inline constexpr ConfigField oscillator_field{
    .mask = 0x0003,
    .question = tr_noop("　１．オシレター設定　( LP = 0, XT = 1, HS = 2, RC = 3 ) -- "),
    .choices = four_oscillators};
inline constexpr ConfigChoice pwrte_low_choices[] = {{0, "      [ PWRT Enabled ]"},
                                                     {0x0008, "      [ PWRT Disabled ]"}};
inline constexpr ConfigField pwrte_low_field{
    .mask = 0x0008,
    .question = tr_noop("　２．パワーアップタイマー設定( Enabled = 0, Disabled = 1 ) -- "),
    .choices = pwrte_low_choices};
inline constexpr ConfigChoice pwrte_high_choices[] = {{0, "      [ PWRT Disabled ]"},
                                                      {0x0008, "      [ PWRT Enabled ]"}};
inline constexpr ConfigField pwrte_high_field{
    .mask = 0x0008,
    .question = tr_noop("　２．パワーアップタイマー設定( Disabled = 0, Enabled = 1 ) -- "),
    .choices = pwrte_high_choices};
inline constexpr ConfigChoice wdte_choices[] = {{0, "      [ WDT Disabled ]"},
                                                {0x0004, "      [ WDT Enabled ]"}};
inline constexpr ConfigField wdte_field{
    .mask = 0x0004,
    .question = tr_noop("　３．ウォッチドックタイマー設定( Disabled = 0, Enabled = 1 ) -- "),
    .choices = wdte_choices};
inline constexpr std::string_view code_protect_question =
    tr_noop("　４．コードプロテクト設定( protected = 0, protection off = 1 ) -- ");
inline constexpr ConfigChoice f84_code_protect_choices[] = {{0, "      [ Code Protected ]"},
                                                            {0x3FF0, "      [ Code Protect off ]"}};
inline constexpr ConfigChoice c84_code_protect_choices[] = {{0, "      [ Code Protected ]"},
                                                            {0x0010, "      [ Code Protect off ]"}};

inline constexpr ConfigField pic16f84_config_fields[] = {
    oscillator_field, pwrte_low_field, wdte_field,
    {.mask = 0x3FF0, .question = code_protect_question, .choices = f84_code_protect_choices}};
inline constexpr ConfigField pic16c84_config_fields[] = {
    oscillator_field, pwrte_high_field, wdte_field,
    {.mask = 0x0010, .question = code_protect_question, .choices = c84_code_protect_choices}};

// PIC16F84: Begin Erase/Programming Cycle for every word, wait_10ms after
// each cycle and after the erase.
inline constexpr ChipRow pic16f84_row{
    .name = "pic16f84",
    .display_name = "PIC16F84",
    .choosing_option = "",
    .areas = {program_memory(0x3FF), id_and_config, data_eeprom(0x213F)},
    .config_word_address = 0x2007,
    .device_id_address = 0x2006,
    .commands = pic16f84_commands,
    .program_write = {.cycle = ProgramCycle::erase_then_program, .wait_units = 100},
    .data_write = {.cycle = ProgramCycle::erase_then_program, .wait_units = 100},
    .config_write = {.cycle = ProgramCycle::erase_then_program, .wait_units = 100},
    .erase = {.program = ProgramErase::protect_disable_sequence,
              .data = DataErase::zero_each_byte,
              .wait_units = 100},
    .config_fields = pic16f84_config_fields,
    .config_unused_bits = 0,
    .config_word_written = {0xFFFF, 0xFFFF},
    .config_word_verified = {0x3FFF, 0x3FFF},
    .config_word_bits = 0x3FFF,
    .program_protect_bits = 0x3FF0,
    .data_protect_bits = 0x3FF0,
};

// PIC16F84A: as the 16F84, but each word goes in with Begin Programming Only.
inline constexpr ChipRow pic16f84a_row = [] {
  ChipRow row = pic16f84_row;
  row.name = "pic16f84a";
  row.display_name = "PIC16F84A";
  row.option = &RunOptions::opt_f84a;
  row.choosing_option = "/a";
  row.commands = pic16f84a_commands;
  row.program_write.cycle = row.data_write.cycle = row.config_write.cycle =
      ProgramCycle::program_only;
  row.device_id = DeviceId{.value = 0x0560, .revision_bits = 0x001F};
  return row;
}();

// PIC16C84: a 5-bit configuration word; CP is bit 4 alone; PWRTE active high.
inline constexpr ChipRow pic16c84_row = [] {
  ChipRow row = pic16f84_row;
  row.name = "pic16c84";
  row.display_name = "PIC16C84";
  row.option = &RunOptions::opt_c84;
  row.choosing_option = "/c";
  row.config_fields = pic16c84_config_fields;
  row.config_word_written = {0x001F, 0x001F};
  row.config_word_verified = {0x001F, 0x001F};
  row.config_word_bits = 0x001F;
  row.program_protect_bits = row.data_protect_bits = 0x0010;
  return row;
}();

// The configuration word fields of the PIC16F62xA: FOSC2:0 in bits 4, 1-0,
// WDTE in bit 2, PWRTE in bit 3 (0 = on), MCLRE in bit 5, BOREN in bit 6,
// LVP in bit 7, CPD in bit 8 and CP in bit 13 (0 = protected); bits 12-9
// unused. The dialog leaves MCLRE on (RA5 stays the reset pin, as on a
// 16F84) and LVP off (RB4 stays an I/O pin, and a floating PGM pin cannot
// send the chip into programming).
inline constexpr ConfigChoice eight_oscillators[] = {
    {0x00, "      [ LP_OSC ]"},     {0x01, "      [ XT_OSC ]"},
    {0x02, "      [ HS_OSC ]"},     {0x03, "      [ EC_OSC ]"},
    {0x10, "      [ INTOSC_OSC ]"}, {0x11, "      [ INTOSC_CLKOUT ]"},
    {0x12, "      [ RC_OSC ]"},     {0x13, "      [ RC_CLKOUT ]"}};
inline constexpr ConfigChoice f62xa_code_protect_choices[] = {{0, "      [ Code Protected ]"},
                                                              {0x2000, "      [ Code Protect off ]"}};
inline constexpr ConfigChoice data_protect_choices[] = {{0, "      [ Data Protected ]"},
                                                        {0x0100, "      [ Data Protect off ]"}};
inline constexpr ConfigChoice boren_choices[] = {{0, "      [ BOR Disabled ]"},
                                                 {0x0040, "      [ BOR Enabled ]"}};
inline constexpr ConfigChoice mclre_choices[] = {{0, "      [ MCLR Disabled ]"},
                                                 {0x0020, "      [ MCLR Enabled ]"}};
inline constexpr ConfigChoice lvp_choices[] = {{0, "      [ LVP Disabled ]"},
                                               {0x0080, "      [ LVP Enabled ]"}};
inline constexpr ConfigField pic16f62xa_config_fields[] = {
    {.mask = 0x0013,
     .question = tr_noop("　１．オシレター設定　( LP = 0, XT = 1, HS = 2, EC = 3, INTOSC = 4, "
                         "INTOSC+CLKOUT = 5, RC = 6, RC+CLKOUT = 7 ) -- "),
     .choices = eight_oscillators},
    pwrte_low_field,
    wdte_field,
    {.mask = 0x2000, .question = code_protect_question, .choices = f62xa_code_protect_choices},
    {.mask = 0x0100,
     .question = tr_noop("　５．データＥＥＰＲＯＭプロテクト設定( protected = 0, protection off = 1 ) -- "),
     .choices = data_protect_choices},
    {.mask = 0x0040,
     .question = tr_noop("　６．ブラウンアウトリセット設定( Disabled = 0, Enabled = 1 ) -- "),
     .choices = boren_choices},
    {.mask = 0x0020, .question = "", .choices = mclre_choices, .preset = 0x0020},
    {.mask = 0x0080, .question = "", .choices = lvp_choices, .preset = 0},
};

// PIC16F628A: 2K words, 128 EEPROM bytes. Code 8 programs without erasing,
// so the chip is bulk-erased first; waits of at least Tprog (4 ms) for
// program and configuration words, Tdprog (6 ms) for EEPROM bytes and Tera
// (6 ms) for each erase.
inline constexpr ChipRow pic16f628a_row{
    .name = "pic16f628a",
    .display_name = "PIC16F628A",
    .choosing_option = "/p16f628a",
    .areas = {program_memory(0x7FF), id_and_config, data_eeprom(0x217F)},
    .config_word_address = 0x2007,
    .device_id_address = 0x2006,
    .commands = pic16f62xa_commands,
    .program_write = {.cycle = ProgramCycle::program_only, .wait_units = 50},
    .data_write = {.cycle = ProgramCycle::program_only, .wait_units = 70},
    .config_write = {.cycle = ProgramCycle::program_only, .wait_units = 50},
    .erase = {.program = ProgramErase::bulk_erase,
              .data = DataErase::bulk_erase,
              .wait_units = 70},
    .config_fields = pic16f62xa_config_fields,
    .config_unused_bits = 0x1E00,
    .config_word_written = {0xE1FF, 0x21FF},
    .config_word_verified = {0x21FF, 0x21FF},
    .config_word_bits = 0x3FFF,
    .program_protect_bits = 0x2000,
    .data_protect_bits = 0x0100,
    .device_id = DeviceId{.value = 0x1060, .revision_bits = 0x001F},
};

// PIC16F648A: 4K words, 256 EEPROM bytes.
inline constexpr ChipRow pic16f648a_row = [] {
  ChipRow row = pic16f628a_row;
  row.name = "pic16f648a";
  row.display_name = "PIC16F648A";
  row.choosing_option = "/p16f648a";
  row.areas[0] = program_memory(0xFFF);
  row.areas[2] = data_eeprom(0x21FF);
  row.device_id = DeviceId{.value = 0x1100, .revision_bits = 0x001F};
  return row;
}();

// PIC16F627A: 1K words, 128 EEPROM bytes.
inline constexpr ChipRow pic16f627a_row = [] {
  ChipRow row = pic16f628a_row;
  row.name = "pic16f627a";
  row.display_name = "PIC16F627A";
  row.choosing_option = "/p16f627a";
  row.areas[0] = program_memory(0x3FF);
  row.device_id = DeviceId{.value = 0x1040, .revision_bits = 0x001F};
  return row;
}();

inline constexpr const ChipRow* chip_rows[] = {&pic16f84_row,   &pic16f84a_row,  &pic16c84_row,
                                               &pic16f627a_row, &pic16f628a_row, &pic16f648a_row};

inline const ChipRow& chip_row(const RunOptions& options) {
  if (options.part) return *chip_rows[*options.part];
  for (const ChipRow* row : chip_rows) {
    if (row->option != nullptr && options.*(row->option)) return *row;
  }
  return *chip_rows[0];
}

inline bool protects_program(std::uint16_t config_word, const ChipRow& chip) {
  return (config_word & chip.program_protect_bits) == 0;
}
inline bool protects_data(std::uint16_t config_word, const ChipRow& chip) {
  return (config_word & chip.data_protect_bits) == 0;
}

}  // namespace mova::f84
