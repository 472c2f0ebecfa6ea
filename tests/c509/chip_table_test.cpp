// mova509's chip rows, field by field against what each chip is: a value
// missing, mistyped or swapped with another field's (the ID words' bits and
// the configuration word's, say) fails here, even where it would still
// compile and every run would pass.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "c509/chip_table.h"

namespace mova::c509 {
namespace {

struct Expected {
  std::string_view name;
  std::string_view display_name;
  bool RunOptions::*option;
  std::string_view choosing_option;
  std::int16_t program_last;
  std::int16_t ids_base;
  std::int16_t ids_last;
  std::int16_t config_word_address;
  std::int16_t calibration_address;
  std::int16_t first_protected_address;
  std::uint16_t program_word_bits;
  std::uint16_t id_word_bits;
  std::uint16_t config_word_bits;
  std::uint16_t code_protect_off_bit;
  std::uint16_t config_unused_bits;
  Commands commands;
  WriteCycle cycle;
  std::optional<BulkErase> erase;
  const ConfigField* config_fields = pic12_config_fields;  // the 12-bit layout
};

constexpr WriteCycle eprom_pulses{.tries = 8, .word_units = 101, .config_units = 100,
                                  .after_end_units = 0};
constexpr WriteCycle flash_write{.tries = 1, .word_units = 20, .config_units = 20,
                                 .after_end_units = 1};
constexpr Commands eprom_commands{.load_data = 2, .read_data = 4, .begin_programming = 8,
                                  .end_programming = 14};
constexpr Commands flash_commands{.load_data = 2, .read_data = 4, .begin_programming = 8,
                                  .end_programming = 14, .bulk_erase_program = 9};

// clang-format off
const Expected expected_rows[] = {
    {"pic12c509", "PIC12C509", nullptr, "", 0x3FF, 0x400, 0x403, 0xFFF, 0x3FF, 0x040,
     0xFFF, 0xF, 0x1F, 0x08, 0xFE0, eprom_commands, eprom_pulses, std::nullopt},
    {"pic12c508", "PIC12C508", &RunOptions::opt_c508, "/8", 0x1FF, 0x200, 0x203, 0xFFF, 0x1FF, 0x040,
     0xFFF, 0xF, 0x1F, 0x08, 0xFE0, eprom_commands, eprom_pulses, std::nullopt},
    {"pic12f509", "PIC12F509", nullptr, "/p12f509", 0x3FF, 0x400, 0x403, 0xFFF, 0x3FF, 0x040,
     0xFFF, 0xF, 0x1F, 0x08, 0xFE0, flash_commands, flash_write,
     BulkErase{.counter_at = 0x400, .wait_units = 100, .calibration_backup = 0x404}},
    {"pic12f508", "PIC12F508", nullptr, "/p12f508", 0x1FF, 0x200, 0x203, 0xFFF, 0x1FF, 0x040,
     0xFFF, 0xF, 0x1F, 0x08, 0xFE0, flash_commands, flash_write,
     BulkErase{.counter_at = 0x200, .wait_units = 100, .calibration_backup = 0x204}},
};
// clang-format on

void expect_same(const Commands& row, const Commands& expected) {
  EXPECT_EQ(row.load_data, expected.load_data);
  EXPECT_EQ(row.read_data, expected.read_data);
  EXPECT_EQ(row.begin_programming, expected.begin_programming);
  EXPECT_EQ(row.end_programming, expected.end_programming);
  EXPECT_EQ(row.bulk_erase_program, expected.bulk_erase_program);
}

void expect_same(const WriteCycle& row, const WriteCycle& expected) {
  EXPECT_EQ(row.tries, expected.tries);
  EXPECT_EQ(row.word_units, expected.word_units);
  EXPECT_EQ(row.config_units, expected.config_units);
  EXPECT_EQ(row.after_end_units, expected.after_end_units);
}

TEST(Mova509ChipTable, EveryFieldOfEveryRow) {
  ASSERT_EQ(std::size(chip_rows), std::size(expected_rows)) << "a row without its expectation";
  for (std::size_t i = 0; i < std::size(chip_rows); ++i) {
    const ChipRow& row = *chip_rows[i];
    const Expected& want = expected_rows[i];
    SCOPED_TRACE(std::string(want.name));
    EXPECT_EQ(row.name, want.name);
    EXPECT_EQ(row.display_name, want.display_name);
    EXPECT_EQ(row.option, want.option);
    EXPECT_EQ(row.choosing_option, want.choosing_option);
    EXPECT_EQ(row.program().base, 0);
    EXPECT_EQ(row.program().last, want.program_last);
    EXPECT_EQ(row.ids().base, want.ids_base);
    EXPECT_EQ(row.ids().last, want.ids_last);
    EXPECT_EQ(row.areas[2].base, want.config_word_address);
    EXPECT_EQ(row.config_word_address, want.config_word_address);
    EXPECT_EQ(row.calibration_address, want.calibration_address);
    EXPECT_EQ(row.first_protected_address, want.first_protected_address);
    EXPECT_EQ(row.program_word_bits, want.program_word_bits);
    EXPECT_EQ(row.id_word_bits, want.id_word_bits);
    EXPECT_EQ(row.config_word_bits, want.config_word_bits);
    EXPECT_EQ(row.code_protect_off_bit, want.code_protect_off_bit);
    EXPECT_EQ(row.config_unused_bits, want.config_unused_bits);
    expect_same(row.commands, want.commands);
    expect_same(row.cycle, want.cycle);
    ASSERT_EQ(row.erase.has_value(), want.erase.has_value());
    if (row.erase) {
      EXPECT_EQ(row.erase->counter_at, want.erase->counter_at);
      EXPECT_EQ(row.erase->wait_units, want.erase->wait_units);
      EXPECT_EQ(row.erase->calibration_backup, want.erase->calibration_backup);
    }
    EXPECT_EQ(row.config_fields.data(), want.config_fields);
    EXPECT_EQ(row.config_fields.size(), std::size(pic12_config_fields));
  }
}

// /8 and /p choose; the first row is the one neither names.
TEST(Mova509ChipTable, TheOptionsChooseTheirRow) {
  RunOptions none;
  EXPECT_EQ(&chip_row(none), chip_rows[0]);
  RunOptions c508;
  c508.opt_c508 = true;
  EXPECT_EQ(&chip_row(c508), &pic12c508_row);
  for (std::size_t i = 0; i < std::size(chip_rows); ++i) {
    RunOptions by_part;
    by_part.part = i;
    EXPECT_EQ(&chip_row(by_part), chip_rows[i]);
  }
}

}  // namespace
}  // namespace mova::c509
