// mova509's chips, one row each: everything the program knows of a chip.
// The options choose a row once per run (/8, /p<part>, or neither).
//
// A chip of a method the table already has is one more row here (and one in
// the simulator's table, sim/chip_models.cpp); a variant starts from its
// family's row and changes what differs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "c509/commands.h"
#include "c509/config_word.h"
#include "c509/run_options.h"
#include "core/hex_areas.h"
#include "core/messages.h"

namespace mova::c509 {

// How each word goes in: Load Data, Begin Programming, a wait, End
// Programming, a wait, Read Data; again while the word reads back wrong, up
// to `tries` times. Waits are in unit_delays (about 0.1 ms each).
struct WriteCycle {
  // The EPROM takes up to eight pulses; a flash write is done once.
  int tries;
  // Begin to End for program and ID words, and for the configuration word.
  int word_units;
  int config_units;
  // After End Programming, before the next command.
  int after_end_units;
};

// The Bulk Erase of a flash part, and what a run keeps across it.
struct BulkErase {
  // The counter is moved to this address first: in the ID region the erase
  // takes the ID words and the calibration backup as well as program memory
  // and the configuration word, and clears protection.
  std::int16_t counter_at;
  int wait_units;
  // The factory calibration is read before the erase and written back
  // after it, at the reset vector's word and at this backup word.
  std::int16_t calibration_backup;
};

struct ChipRow {
  // The part name /p takes, in lower case, and as texts show it.
  std::string_view name;
  std::string_view display_name;
  // The option letter that chooses the row (/8); null for a row chosen by
  // /p only, and for the row chosen when no option is given, which
  // chip_rows lists first.
  bool RunOptions::*option = nullptr;
  // How a user chooses the row, for texts that tell it.
  std::string_view choosing_option;
  // Program memory, the four ID words after it, the configuration word, in
  // the order records must come.
  HexArea areas[3];
  std::int16_t config_word_address;
  // The factory's oscillator calibration, a MOVLW in the last program word.
  std::int16_t calibration_address;
  // What else reads an erased word at calibration_address: the family's
  // other size chosen wrongly. The clue as the socket check names it, and
  // what to do about it.
  std::string_view misread_as = "";
  std::string_view misread_fix = "";
  // Code protection hides program memory from here up as soon as the
  // configuration word that enables it has been programmed.
  std::int16_t first_protected_address;
  // The bits each kind of word holds.
  std::uint16_t program_word_bits;
  std::uint16_t id_word_bits;
  std::uint16_t config_word_bits;
  // Configuration word layout: bits 1-0 oscillator, bit 2 watchdog, bit 3
  // code protection off, bit 4 /MCLR enable; the unused bits, kept at 1.
  std::uint16_t code_protect_off_bit;
  std::uint16_t config_unused_bits;
  Commands commands;
  WriteCycle cycle;
  // Flash parts only.
  std::optional<BulkErase> erase = std::nullopt;
  // The configuration word's fields: the dialog's questions and the decoded
  // display.
  std::span<const ConfigField> config_fields = pic12_config_fields;

  const HexArea& program() const { return areas[0]; }
  const HexArea& ids() const { return areas[1]; }
};

// The areas of a 12-bit part with `words` program words: the ID words
// follow program memory, a record there holds at most 4 of them; the
// configuration word at 0xFFF comes in a record of its own.
inline constexpr HexArea twelve_bit_program(std::int16_t words) {
  return {.cells = ImageCells::program,
          .base = 0,
          .last = static_cast<std::int16_t>(words - 1),
          .summary = tr_noop("    code ----- [%5d] step\n")};
}
inline constexpr HexArea twelve_bit_ids(std::int16_t words) {
  return {.cells = ImageCells::config,
          .base = words,
          .last = static_cast<std::int16_t>(words + 3),
          .most_record_words = 4,
          .summary = tr_noop("    ID data -- [%5d] Byt\n")};
}
inline constexpr HexArea twelve_bit_config_word{
    .cells = ImageCells::config_word, .base = 0xFFF, .last = 0xFFF, .exact_record_words = 1};

// PIC12C509: one-time-programmable EPROM. Up to eight pulses a word, each
// wait_10ms and a unit_delay (the configuration word's wait_10ms alone).
inline constexpr ChipRow pic12c509_row{
    .name = "pic12c509",
    .display_name = "PIC12C509",
    .choosing_option = "",
    .areas = {twelve_bit_program(1024), twelve_bit_ids(1024), twelve_bit_config_word},
    .config_word_address = 0xFFF,
    .calibration_address = 1023,
    .misread_as = tr_noop("/8 なしで読んだ PIC12C508"),
    .misread_fix = tr_noop("PIC12C508 なら /8 を付けてください"),
    .first_protected_address = 0x040,
    .program_word_bits = 0xFFF,
    .id_word_bits = 0xF,
    .config_word_bits = 0x1F,
    .code_protect_off_bit = 0x08,
    .config_unused_bits = 0xFE0,
    .commands = pic12c5xx_commands,
    .cycle = {.tries = 8, .word_units = 101, .config_units = 100, .after_end_units = 0},
};

// A variant of a row with `words` program words: the areas and the
// calibration word move with the size.
inline constexpr ChipRow resized(ChipRow row, std::int16_t words) {
  row.areas[0] = twelve_bit_program(words);
  row.areas[1] = twelve_bit_ids(words);
  row.calibration_address = static_cast<std::int16_t>(words - 1);
  if (row.erase) {
    row.erase->counter_at = words;
    row.erase->calibration_backup = static_cast<std::int16_t>(words + 4);
  }
  return row;
}

// PIC12C508: the 12C509 with 512 program words, chosen by /8.
inline constexpr ChipRow pic12c508_row = [] {
  ChipRow row = resized(pic12c509_row, 512);
  row.name = "pic12c508";
  row.display_name = "PIC12C508";
  row.option = &RunOptions::opt_c508;
  row.choosing_option = "/8";
  row.misread_as = tr_noop("/8 付きで読んだ PIC12C509");
  row.misread_fix = tr_noop("PIC12C509 なら /8 を外してください");
  return row;
}();

// PIC12F509: flash. Each word is written once, 2 ms from Begin to End
// Programming, then 0.1 ms before the next command; a write run and /b
// erase the chip first (10 ms) with the counter in the ID region, and put
// the calibration word and its backup back.
inline constexpr ChipRow pic12f509_row = [] {
  ChipRow row = pic12c509_row;
  row.name = "pic12f509";
  row.display_name = "PIC12F509";
  row.choosing_option = "/p12f509";
  row.commands = pic12f5xx_commands;
  row.cycle = {.tries = 1, .word_units = 20, .config_units = 20, .after_end_units = 1};
  row.erase = BulkErase{.counter_at = 1024, .wait_units = 100, .calibration_backup = 1028};
  return row;
}();

// PIC12F508: the 12F509 with 512 program words.
inline constexpr ChipRow pic12f508_row = [] {
  ChipRow row = resized(pic12f509_row, 512);
  row.name = "pic12f508";
  row.display_name = "PIC12F508";
  row.choosing_option = "/p12f508";
  return row;
}();

inline constexpr const ChipRow* chip_rows[] = {&pic12c509_row, &pic12c508_row, &pic12f509_row,
                                               &pic12f508_row};

// An EPROM cell only ever goes from 1 to 0, and nothing erases it before a
// burn; a part with a bulk erase is erased whole before it is written.
inline constexpr bool burn_only_clears_bits(const ChipRow& row) {
  return !row.erase.has_value();
}

// The row the options choose: /p's part, /8's, or the first.
const ChipRow& chip_row(const RunOptions& options);

}  // namespace mova::c509
