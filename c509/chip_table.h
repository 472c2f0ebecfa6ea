// mova509's chips, one row each: everything the program knows of a chip.
// The options choose a row once per run (/8, or not).
//
// A chip that differs from these only in sizes and codes is one more row
// here (and one in the simulator's table, sim/chip_models.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "c509/commands.h"
#include "c509/config_word.h"
#include "c509/run_options.h"
#include "core/hex_areas.h"
#include "core/messages.h"

namespace mova::c509 {

// How a word is programmed: the EPROM cell takes pulses until it reads back
// right, at most program_word.h's max_pulses.
enum class ProgramCycle { pulses_until_verified };

struct ChipRow {
  std::string_view name;
  // The option that chooses the row (/8); null for the row chosen when no
  // such option is given, which chip_rows lists first.
  bool RunOptions::*option;
  // Program memory, the four ID words after it, the configuration word, in
  // the order records must come.
  HexArea areas[3];
  std::int16_t config_word_address;
  // The factory's oscillator calibration, a MOVLW in the last program word.
  std::int16_t calibration_address;
  // Code protection hides program memory from here up as soon as the
  // configuration word that enables it has been programmed.
  std::int16_t first_protected_address;
  ProgramCycle cycle;
  // The bits each kind of word holds.
  std::uint16_t program_word_bits;
  std::uint16_t id_word_bits;
  std::uint16_t config_word_bits;
  // Configuration word layout: bits 1-0 oscillator, bit 2 watchdog, bit 3
  // code protection off, bit 4 /MCLR enable; the unused bits, kept at 1.
  std::uint16_t code_protect_off_bit;
  std::uint16_t config_unused_bits;
  Commands commands = pic12c5xx_commands;

  const HexArea& program() const { return areas[0]; }
  const HexArea& ids() const { return areas[1]; }
};

// The areas of a 12-bit part with `words` program words: the ID words
// follow program memory, a record there holds at most 4 of them; the
// configuration word at 0xFFF comes in a record of its own.
inline constexpr ChipRow twelve_bit_row(std::string_view name, bool RunOptions::*option,
                                        std::int16_t words) {
  const auto last = static_cast<std::int16_t>(words - 1);
  return {
      name,
      option,
      {{.cells = ImageCells::program,
        .base = 0,
        .last = last,
        .summary = tr_noop("    code ----- [%5d] step\n")},
       {.cells = ImageCells::config,
        .base = words,
        .last = static_cast<std::int16_t>(words + 3),
        .most_record_words = 4,
        .summary = tr_noop("    ID data -- [%5d] Byt\n")},
       {.cells = ImageCells::config_word, .base = 0xFFF, .last = 0xFFF, .exact_record_words = 1}},
      0xFFF,
      last,
      0x040,
      ProgramCycle::pulses_until_verified,
      0xFFF,
      0xF,
      0x1F,
      config_code_protect_off,
      config_unused_bits};
}

inline constexpr ChipRow pic12c509_row = twelve_bit_row("pic12c509", nullptr, 1024);
inline constexpr ChipRow pic12c508_row = twelve_bit_row("pic12c508", &RunOptions::opt_c508, 512);

inline constexpr const ChipRow* chip_rows[] = {&pic12c509_row, &pic12c508_row};

inline const ChipRow& chip_row(const RunOptions& options) {
  for (const ChipRow* row : chip_rows) {
    if (row->option != nullptr && options.*(row->option)) return *row;
  }
  return *chip_rows[0];
}

}  // namespace mova::c509
