// The PIC16F628A and PIC16F648A models against their programming facts:
// what each bulk erase takes (by the counter's place and by CPD), the
// command codes whose bits 5-4 the chip ignores (but 0x18, no command
// there), the data EEPROM's decode and its self-erasing write, and the
// configuration bits that read 1. Each case runs on both models from a chip
// whose every cell holds a value of its own.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/sim/sim_bench.h"

namespace mova::test {
namespace {

using Cells = ChipCells;

struct Model {
  const char* name;
  std::uint32_t program_words;
  std::uint32_t data_bytes;
};
constexpr Model models[] = {{"pic16f628a", 2048, 128}, {"pic16f648a", 4096, 256}};

// Every configuration bit that protects nothing is 1; `protection` clears
// CP (0x2000) or CPD (0x0100).
std::uint16_t config_with(std::uint16_t protection_cleared) {
  return static_cast<std::uint16_t>(0x3FFF & ~protection_cleared);
}

void fill(Bench& bench, const Model& model, std::uint16_t config) {
  for (std::uint32_t a = 0; a < model.program_words; ++a) {
    bench.cell(a) = static_cast<std::uint16_t>(0x1000 | (a & 0xFFF));
  }
  for (std::uint32_t a = 0; a < 4; ++a) bench.cell(0x2000 + a) = static_cast<std::uint16_t>(0x10 + a);
  bench.cell(0x2007) = config;
  for (std::uint32_t a = 0; a < model.data_bytes; ++a) {
    bench.cell(0x2100 + a) = static_cast<std::uint16_t>((a * 3 + 1) & 0xFF);
  }
}

// The cells before with those of the named kinds erased.
struct Erased {
  bool program = false;
  bool config_word = false;
  bool ids = false;
  bool data = false;
};
Cells erased(Cells cells, const Model& model, Erased what) {
  for (auto& [address, value] : cells) {
    const bool is_program = address < model.program_words;
    const bool is_id = address >= 0x2000 && address < 0x2004;
    const bool is_data = address >= 0x2100;
    if ((is_program && what.program) || (address == 0x2007 && what.config_word) ||
        (is_id && what.ids) || (is_data && what.data)) {
      value = is_data ? 0xFF : 0x3FFF;
    }
  }
  return cells;
}

void increments(Hardware& hw, int count) {
  for (int i = 0; i < count; ++i) increment_address(hw);
}

// Tera and Tdprog are 6 ms, Tprog 4 ms: 7 ms covers each.
void wait_7ms(Bench& bench) {
  bench.wait_us(7'000);
}

void bulk_erase_program(Bench& bench) {
  send_command(bench.hw, 9);
  wait_7ms(bench);
}

// Load Data for Program Memory 0x3FFF, then the erase: the counter stays at 0.
void bulk_erase_program_at_0(Bench& bench, const Model&) {
  load_word(bench.hw, 2, 0x3FFF);
  bulk_erase_program(bench);
}


Cells program_and_config_erased(const Cells& c, const Model& m) {
  return erased(c, m, {.program = true, .config_word = true});
}

struct FactCase {
  const char* name;
  std::uint16_t config;  // the configuration word before
  std::function<void(Bench&, const Model&)> steps;
  std::function<Cells(const Cells&, const Model&)> expected;  // from the cells before
};

void PrintTo(const FactCase& c, std::ostream* os) {
  *os << c.name;
}

const FactCase fact_cases[] = {
    {"bulk_erase_program_at_0_keeps_ids_and_data", config_with(0),
     bulk_erase_program_at_0,
     program_and_config_erased},
    {"bulk_erase_program_in_2000_200f_takes_the_ids", config_with(0),
     [](Bench& b, const Model&) {
       load_word(b.hw, 0, 0x3FFF);
       increments(b.hw, 0xF);  // 0x200F, the last place that takes them
       bulk_erase_program(b);
     },
     [](const Cells& c, const Model& m) {
       return erased(c, m, {.program = true, .config_word = true, .ids = true});
     }},
    {"bulk_erase_program_above_200f_keeps_the_ids", config_with(0),
     [](Bench& b, const Model&) {
       load_word(b.hw, 0, 0x3FFF);
       increments(b.hw, 0x10);
       bulk_erase_program(b);
     },
     program_and_config_erased},
    {"bulk_erase_program_with_cpd_on_takes_the_eeprom", config_with(0x0100),
     bulk_erase_program_at_0,
     [](const Cells& c, const Model& m) {
       return erased(c, m, {.program = true, .config_word = true, .data = true});
     }},
    {"bulk_erase_program_with_cp_on_keeps_the_eeprom", config_with(0x2000),
     bulk_erase_program_at_0,
     program_and_config_erased},
    {"bulk_erase_data_takes_only_the_eeprom", config_with(0x0100),
     [](Bench& b, const Model&) {
       send_command(b.hw, 0x0B);
       wait_7ms(b);
     },
     [](const Cells& c, const Model& m) { return erased(c, m, {.data = true}); }},
    {"bulk_erase_cut_short_by_a_command_is_lost", config_with(0),
     [](Bench& b, const Model&) {
       load_word(b.hw, 2, 0x3FFF);
       send_command(b.hw, 9);
       b.wait_us(3'000);
       increment_address(b.hw);
     },
     [](const Cells& c, const Model&) { return c; }},
    {"code_8_programs_without_erasing", config_with(0),
     [](Bench& b, const Model&) {
       load_word(b.hw, 2, 0x0FF0);
       send_command(b.hw, 8);
       wait_7ms(b);
     },
     [](const Cells& c, const Model&) {
       Cells out = c;
       out[0] = static_cast<std::uint16_t>(c.at(0) & 0x0FF0);
       return out;
     }},
    {"bits_5_4_dont_care_0x28_0x12_0x36", config_with(0),
     [](Bench& b, const Model&) {
       send_command(b.hw, 0x36);  // Increment Address
       load_word(b.hw, 0x12, 0x00FF);
       send_command(b.hw, 0x28);  // Begin Programming
       wait_7ms(b);
     },
     [](const Cells& c, const Model&) {
       Cells out = c;
       out[1] = static_cast<std::uint16_t>(c.at(1) & 0x00FF);
       return out;
     }},
    {"0x18_is_not_a_command", config_with(0),
     [](Bench& b, const Model&) {
       load_word(b.hw, 2, 0x0000);
       send_command(b.hw, 0x18);
       wait_7ms(b);
     },
     [](const Cells& c, const Model&) { return c; }},
    {"eeprom_from_the_counters_low_bits_and_self_erasing", config_with(0),
     [](Bench& b, const Model&) {
       increments(b.hw, 0x185);
       load_word(b.hw, 3, 0xFFA5);  // 8 bits taken
       send_command(b.hw, 8);
       wait_7ms(b);
     },
     [](const Cells& c, const Model& m) {
       Cells out = c;
       out[0x2100 + (0x185 & (m.data_bytes - 1))] = 0xA5;
       return out;
     }},
    {"eeprom_write_needs_tdprog", config_with(0),
     [](Bench& b, const Model&) {
       load_word(b.hw, 3, 0x00A5);
       send_command(b.hw, 8);
       b.wait_us(5'000);  // past Tprog, short of Tdprog
       increment_address(b.hw);
     },
     [](const Cells& c, const Model&) { return c; }},
    {"configuration_bits_12_9_read_1", config_with(0),
     [](Bench& b, const Model&) {
       load_word(b.hw, 0, 0x0000);
       increments(b.hw, 7);
       send_command(b.hw, 8);
       wait_7ms(b);
     },
     [](const Cells& c, const Model&) {
       Cells out = c;
       out[0x2007] = 0x1E00;
       return out;
     }},
};

class Pic16f62xaFact : public ::testing::TestWithParam<FactCase> {};

TEST_P(Pic16f62xaFact, OnEveryModel) {
  for (const Model& model : models) {
    SCOPED_TRACE(model.name);
    Bench bench(model.name);
    fill(bench, model, GetParam().config);
    const Cells before = snapshot(bench);
    enter_program_mode(bench.hw);
    GetParam().steps(bench, model);
    EXPECT_TRUE(snapshot(bench) == GetParam().expected(before, model));
  }
}

INSTANTIATE_TEST_SUITE_P(Pic16f62xa, Pic16f62xaFact, ::testing::ValuesIn(fact_cases),
                         [](const auto& p) { return std::string(p.param.name); });

// A protected chip reads zeros where it is protected, and keeps the IDs
// and the configuration word readable.
TEST(Pic16f62xa, ProtectionHidesProgramMemoryAndTheEepromApart) {
  for (const std::uint16_t cleared : {std::uint16_t{0x2000}, std::uint16_t{0x0100}}) {
    Bench bench("pic16f628a");
    fill(bench, models[0], config_with(cleared));
    enter_program_mode(bench.hw);
    const std::uint16_t program = read_word(bench.hw, 4);
    const std::uint16_t data = read_word(bench.hw, 5) & 0xFF;
    load_word(bench.hw, 0, 0);
    const std::uint16_t id = read_word(bench.hw, 4);
    EXPECT_EQ(program, cleared == 0x2000 ? 0 : 0x1000) << cleared;
    EXPECT_EQ(data, cleared == 0x0100 ? 0 : 0x01) << cleared;
    EXPECT_EQ(id, 0x10) << cleared;
  }
}

}  // namespace
}  // namespace mova::test
