// The PIC16F84, PIC16F84A and PIC16C84 models, programmed through the
// core's frames as a program would, checked against the chip facts.
#include "sim/pic14.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>

#include "tests/sim/sim_bench.h"
#include "tests/support/case_name.h"

namespace mova::test {
namespace {

using test::PrintTo;

using Script = std::function<void(Hardware&)>;
using Cells = ChipCells;

void increments(Hardware& hw, int count) {
  for (int i = 0; i < count; ++i) increment_address(hw);
}

// A cycle command and the 10 ms every model's cycle fits in.
void cycle(Hardware& hw, std::uint8_t code = 8) {
  send_command(hw, code);
  wait_10ms(hw);
}

// A chip whose every cell holds something told apart from the others and
// from the erased values; the configuration word leaves protection off.
void fill(Bench& bench) {
  // Program words run from 0x1000 to 0x13FF, so a value read back names its address in the low 10
  // bits.
  for (std::uint32_t a = 0; a < 1024; ++a) bench.cell(a) = static_cast<std::uint16_t>(0x1000 | a);
  for (std::uint32_t a = 0; a < 4; ++a)
    bench.cell(0x2000 + a) = static_cast<std::uint16_t>(0x0110 + a);
  // Bits 13 to 4 are all set, which keeps protection off on these models, while the low bits make
  // the word differ from an erased 0x3FFF.
  bench.cell(0x2007) = 0x3FFB;
  for (std::uint32_t a = 0; a < 64; ++a) bench.cell(0x2100 + a) = static_cast<std::uint16_t>(a);
}


// Works on its own copy, so the cells passed in stay as they were. An address not yet present is
// added, which is how the erased areas are joined into one chip.
Cells with(Cells cells, const Cells& changes) {
  for (const auto& [address, value] : changes) cells[address] = value;
  return cells;
}

Cells erased_program() {
  Cells cells;
  for (std::uint32_t a = 0; a < 1024; ++a) cells[a] = 0x3FFF;
  return cells;
}

Cells erased_data() {
  Cells cells;
  for (std::uint32_t a = 0; a < 64; ++a) cells[0x2100 + a] = 0xFF;
  return cells;
}

// The keys have to match those of a snapshot exactly, since the maps are compared whole. From the
// configuration space that means the four ID words and 0x2007; the device ID at 0x2006 is not
// among them.
Cells erased_chip() {
  Cells cells = with(erased_program(), erased_data());
  for (std::uint32_t a : {0x2000u, 0x2001u, 0x2002u, 0x2003u, 0x2007u}) cells[a] = 0x3FFF;
  return cells;
}

// The models have a column each because they differ at 0x2006, where the 16F84A gives its device
// ID and the 16F84 reads 0x3FFF.
struct CounterCase {
  const char* name;
  bool load_configuration;  // first, Load Configuration
  int increments;           // then so many Increment Address
  bool reenter;             // then leave and enter programming mode again
  std::uint16_t pic16f84;   // the word read after that
  std::uint16_t pic16f84a;
};

class Pic14Counter : public ::testing::TestWithParam<CounterCase> {};

// Command 0 enters the configuration space at 0x2000, and increments count on from wherever the
// address is. Program memory decodes the low 10 bits, so 0x401 reads word 1. From 0x2000 another
// 0x2000 steps lead back to 0x2000 and not to 0.
TEST_P(Pic14Counter, AddressesTheWordThatIsRead) {
  const CounterCase& c = GetParam();
  for (const char* model : {"pic16f84", "pic16f84a"}) {
    Bench bench(model);
    fill(bench);
    enter_program_mode(bench.hw);
    // The 0x3FFF is just the data frame that command 0 requires; without a cycle it is not
    // written.
    if (c.load_configuration) load_word(bench.hw, 0, 0x3FFF);
    increments(bench.hw, c.increments);
    // Entering again clears the address, so a word from program memory is expected even after Load
    // Configuration.
    if (c.reenter) restart_program_mode(bench.hw);
    const std::uint16_t expected = std::string(model) == "pic16f84" ? c.pic16f84 : c.pic16f84a;
    EXPECT_EQ(read_word(bench.hw, 4), expected) << model;
    EXPECT_TRUE(bench.messages.empty());
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pic14, Pic14Counter,
    ::testing::Values(
        //          name                                             config  incs    reenter f84     f84a
        CounterCase{"zero_after_entry",                              false,  0,      false,  0x1000, 0x1000},
        CounterCase{"increment_adds_one",                            false,  3,      false,  0x1003, 0x1003},
        CounterCase{"program_memory_from_low_10_bits",               false,  0x401,  false,  0x1001, 0x1001},
        CounterCase{"load_configuration_to_2000",                    true,   0,      false,  0x0110, 0x0110},
        CounterCase{"2003_last_id_word",                             true,   3,      false,  0x0113, 0x0113},
        CounterCase{"2006_device_id_on_the_f84a_only",               true,   6,      false,  0x3FFF, 0x0562},
        CounterCase{"2007_configuration_word",                       true,   7,      false,  0x3FFB, 0x3FFB},
        CounterCase{"wraps_within_configuration_space",              true,   0x2000, false,  0x0110, 0x0110},
        CounterCase{"counting_up_from_program_memory_reaches_2000",  false,  0x2000, false,  0x0110, 0x0110},
        CounterCase{"reentry_back_to_zero",                          true,   0,      true,   0x1000, 0x1000}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

struct EffectCase {
  const char* name;
  Script steps;
  std::function<Cells(const Cells&)> expected;  // from the cells before
  std::vector<std::string> notes = {};          // the messages, MODEL for the model's name
};

class Effect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(Effect, OfEachCommand) {
  for (const char* model : {"pic16f84", "pic16f84a", "pic16c84"}) {
    Bench bench(model);
    fill(bench);
    const Cells before = snapshot(bench);
    enter_program_mode(bench.hw);
    GetParam().steps(bench.hw);
    EXPECT_EQ(snapshot(bench), GetParam().expected(before)) << model;
    std::vector<std::string> notes;
    for (const std::string& note : GetParam().notes) {
      notes.push_back("sim: " + std::regex_replace(note, std::regex("MODEL"), model));
    }
    EXPECT_EQ(bench.messages, notes) << model;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pic14, Effect,
    ::testing::Values(
        EffectCase{"load_data_for_program_memory_then_cycle",
                   [](Hardware& hw) {
                     increments(hw, 2);
                     load_word(hw, 2, 0x2ABC);
                     cycle(hw);
                   },
                   [](const Cells& c) {
                     return with(c, {{2, 0x2ABC}});
                   }},
        EffectCase{"load_data_for_data_memory_uses_8_bits",
                   [](Hardware& hw) {
                     increments(hw, 0x45);  // the EEPROM takes the low 6 bits: byte 5
                     load_word(hw, 3, 0x3FA5);
                     cycle(hw);
                   },
                   [](const Cells& c) {
                     return with(c, {{0x2105, 0xA5}});
                   }},
        EffectCase{"load_configuration_loads_the_latch",
                   [](Hardware& hw) {
                     load_word(hw, 0, 0x0123);
                     increment_address(hw);
                     cycle(hw);
                   },
                   [](const Cells& c) {
                     return with(c, {{0x2001, 0x0123}});
                   }},
        EffectCase{"configuration_word_at_2007",
                   [](Hardware& hw) {
                     load_word(hw, 0, 0x3FF5);
                     increments(hw, 7);
                     cycle(hw);
                   },
                   [](const Cells& c) {
                     return with(c, {{0x2007, 0x3FF5}});
                   }},
        EffectCase{"reserved_2004_takes_no_write",
                   [](Hardware& hw) {
                     load_word(hw, 0, 0);
                     increments(hw, 4);
                     cycle(hw);
                   },
                   [](const Cells& c) { return c; }},
        EffectCase{"bulk_erase_program_memory", [](Hardware& hw) { send_command(hw, 9); },
                   [](const Cells& c) { return with(c, erased_program()); }},
        EffectCase{"bulk_erase_data_memory", [](Hardware& hw) { send_command(hw, 0x0B); },
                   [](const Cells& c) { return with(c, erased_data()); }},
        EffectCase{"cycle_without_a_load_writes_3fff", [](Hardware& hw) { cycle(hw); },
                   [](const Cells& c) {
                     return with(c, {{0, 0x3FFF}});
                   }},
        EffectCase{"unknown_codes_are_ignored_and_take_no_frame",
                   [](Hardware& hw) {
                     for (int code : {0x0A, 0x0C, 0x0F, 0x10, 0x19, 0x28, 0x3F}) {
                       send_command(hw, static_cast<std::uint8_t>(code));
                       wait_10ms(hw);
                     }
                     increment_address(hw);  // would be lost in a frame
                     load_word(hw, 2, 0x0077);
                     cycle(hw);
                   },
                   [](const Cells& c) {
                     return with(c, {{1, 0x0077}});
                   },
                   // Each told once, at the falling edge of its sixth clock.
                   {"note at 520130 us: the MODEL does not implement command 0x0A and ignores it",
                    "note at 530270 us: the MODEL does not implement command 0x0C and ignores it",
                    "note at 540430 us: the MODEL does not implement command 0x0F and ignores it",
                    "note at 550560 us: the MODEL does not implement command 0x10 and ignores it",
                    "note at 560710 us: the MODEL does not implement command 0x19 and ignores it",
                    "note at 570840 us: the MODEL does not implement command 0x28 and ignores it",
                    "note at 581020 us: the MODEL does not implement command 0x3F and ignores it"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Pic14, ReadsProgramAndDataMemory) {
  Bench bench("pic16f84a");
  fill(bench);
  enter_program_mode(bench.hw);
  // One address serves both memories: 0x47 selects program word 0x47, and its low 6 bits select
  // EEPROM byte 7.
  increments(bench.hw, 0x47);
  EXPECT_EQ(read_word(bench.hw, 4), 0x1047u);
  EXPECT_EQ(read_word(bench.hw, 5), 0x07u);
}

// The chip starts at 0x3FF0 and is given 0x0F0F. A write without erase leaves the bits set in
// both, 0x0F00, while a model that ignores the code keeps 0x3FF0.
struct ProgramOnlyCase {
  const char* model;
  std::uint16_t expected;
};

void PrintTo(const ProgramOnlyCase& c, std::ostream* out) { *out << c.model; }

class ProgramOnly : public ::testing::TestWithParam<ProgramOnlyCase> {};

// 0x18 writes without erasing: bits only go from 1 to 0. The other models
// do not know the code.
TEST_P(ProgramOnly, ExistsOnThe16F84AOnly) {
  Bench bench(GetParam().model);
  bench.cell(0) = 0x3FF0;
  enter_program_mode(bench.hw);
  load_word(bench.hw, 2, 0x0F0F);
  cycle(bench.hw, 0x18);
  EXPECT_EQ(read_word(bench.hw, 4), GetParam().expected);
  std::vector<std::string> notes;
  if (GetParam().expected == 0x3FF0) {
    notes.push_back("sim: note at 520700 us: the " + std::string(GetParam().model) +
                    " does not implement command 0x18 and ignores it");
  }
  EXPECT_EQ(bench.messages, notes);
}

INSTANTIATE_TEST_SUITE_P(Pic14, ProgramOnly,
                         ::testing::Values(ProgramOnlyCase{"pic16f84a", 0x0F00},
                                           ProgramOnlyCase{"pic16f84", 0x3FF0},
                                           ProgramOnlyCase{"pic16c84", 0x3FF0}),
                         [](const auto& p) { return std::string(p.param.model); });

// The time a given command keeps a model busy. The 16F84A appears with two commands because
// writing without an erase takes it half as long.
struct CycleCase {
  const char* model;
  std::uint8_t code;
  std::uint64_t cycle_us;
};

void PrintTo(const CycleCase& c, std::ostream* out) {
  *out << c.model << " command " << int{c.code};
}

class CycleTime : public ::testing::TestWithParam<CycleCase> {};

// A command that begins before the cycle has run its time loses the write.
TEST_P(CycleTime, ACommandInsideTheCycleLosesTheWrite) {
  const CycleCase& c = GetParam();
  // Tests the limit from both sides: a command exactly at the end of the cycle is accepted, and
  // one microsecond earlier it costs the write. For a 10 ms cycle these are 10000 and 9999 us.
  for (const std::uint64_t after : {c.cycle_us, c.cycle_us - 1}) {
    Bench bench(c.model);
    // Starts from all ones so that command 0x18, which can only clear bits, is able to reach
    // 0x1234 too.
    bench.cell(0) = 0x3FFF;
    enter_program_mode(bench.hw);
    load_word(bench.hw, 2, 0x1234);
    send_command(bench.hw, c.code);
    const std::uint64_t begun = bench.now() - 10;  // its last bit's low time has passed
    // Ten microseconds have already gone by since the cycle began, so the read starts exactly the
    // wanted time after the beginning.
    bench.wait_us(after - 10);
    const std::uint16_t read = read_word(bench.hw, 4);
    if (after == c.cycle_us) {
      EXPECT_EQ(read, 0x1234u) << c.model << " after " << after;
      EXPECT_TRUE(bench.messages.empty());
    } else {
      // The read that broke the cycle still completes, and it returns the old value.
      EXPECT_EQ(read, 0x3FFFu) << c.model << " after " << after;
      EXPECT_EQ(bench.messages,
                std::vector<std::string>{
                    "sim: protocol violation at " + std::to_string(begun + after) +
                    " us: command during a programming cycle (begun at " + std::to_string(begun) +
                    " us, " + std::to_string(c.cycle_us) + " us long); the write is lost"});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pic14, CycleTime,
    ::testing::Values(CycleCase{"pic16f84", 8, 10'000}, CycleCase{"pic16c84", 8, 10'000},
                      CycleCase{"pic16f84a", 8, 8'000}, CycleCase{"pic16f84a", 0x18, 4'000}),
    [](const auto& p) {
      // The model alone would not do as a name, as the 16F84A is listed twice; the command code
      // makes the two differ.
      return std::string(p.param.model) + "_code_" + std::to_string(p.param.code);
    });

TEST(Pic14, VppFallingInsideACycleLosesTheWrite) {
  Bench bench("pic16f84");
  enter_program_mode(bench.hw);
  load_word(bench.hw, 2, 0x1234);
  send_command(bench.hw, 8);
  const std::uint64_t begun = bench.now() - 10;
  bench.wait_us(5'000);
  // Vpp falls 5000 us of waiting plus the 10 us low time after the cycle began, hence the 5010 in
  // the message. Entering again puts the address back to 0, so the read below looks at the word
  // whose write was lost.
  restart_program_mode(bench.hw);
  EXPECT_EQ(read_word(bench.hw, 4), 0x3FFFu);
  EXPECT_EQ(bench.messages, std::vector<std::string>{
                                "sim: protocol violation at " + std::to_string(begun + 5'010) +
                                " us: Vpp fell during a programming cycle (begun at " +
                                std::to_string(begun) + " us, 10000 us long); the write is lost"});
}

// Microchip's sequence: Load Configuration 0x3FFF, seven increments to the
// configuration word, Load Data 0x3FFF, commands 1 and 7, command 8, 10 ms,
// commands 1 and 7 again.
void protect_disable(Hardware& hw, int increments_to_config = 7, bool setup = true,
                     int wait_units = 100) {
  // Command 0 starts from 0x2000 whatever was selected before, so the number of increments alone
  // decides where the sequence ends up. Seven reach the configuration word.
  load_word(hw, 0, 0x3FFF);
  increments(hw, increments_to_config);
  load_word(hw, 2, 0x3FFF);
  if (setup) {
    send_command(hw, 1);
    send_command(hw, 7);
  }
  send_command(hw, 8);
  // Waiting in units of 100 us lets a caller stop early: 100 units give the full 10 ms, 50 only
  // half the cycle.
  for (int i = 0; i < wait_units; ++i) unit_delay(hw);
  // After a full wait this pair closes the sequence. After a short one command 1 falls inside the
  // running cycle and breaks it.
  send_command(hw, 1);
  send_command(hw, 7);
}

// A configuration word and whether this model counts it as protected. The same word can mean
// different things, as 0x3FEF does on the 16F84 and the 16C84.
struct ProtectCase {
  const char* model;
  std::uint16_t config;
  bool protects;
};

void PrintTo(const ProtectCase& c, std::ostream* out) {
  *out << c.model << " configuration word " << c.config;
}

class Protection : public ::testing::TestWithParam<ProtectCase> {};

// On a protected chip program and data memory read as 0, while the configuration space stays
// readable and an ordinary write cannot lift the protection. The disable sequence does, at the
// price of erasing the chip. Unprotected words run through the same steps to show that the
// sequence erases those chips as well.
TEST_P(Protection, HidesMemoryUntilTheDisableSequenceErasesTheChip) {
  const ProtectCase& c = GetParam();
  Bench bench(c.model);
  fill(bench);
  // Replaces the word that the fill left there, so it has to come after it.
  bench.cell(0x2007) = c.config;
  enter_program_mode(bench.hw);
  // Moves to word 1, whose values 0x1001 and 0x01 differ from 0. Data byte 0 holds 0 anyway and
  // could not show whether it is hidden.
  increment_address(bench.hw);
  EXPECT_EQ(read_word(bench.hw, 4), c.protects ? 0u : 0x1001u);
  EXPECT_EQ(read_word(bench.hw, 5), c.protects ? 0u : 0x01u);
  load_word(bench.hw, 0, 0x3FFF);
  EXPECT_EQ(read_word(bench.hw, 4), 0x0110u) << "ID words stay readable";
  increments(bench.hw, 7);
  EXPECT_EQ(read_word(bench.hw, 4), c.config) << "the configuration word stays readable";
  // A plain write of the configuration word does not lift protection.
  load_word(bench.hw, 2, 0x3FFF);
  cycle(bench.hw);
  // The unprotected chip serves as the control: there the same write succeeds and gives 0x3FFF.
  EXPECT_EQ(read_word(bench.hw, 4), c.protects ? c.config : 0x3FFF);

  restart_program_mode(bench.hw);
  // Starts at 0x2000 through its own Load Configuration, so no increments are needed before it.
  protect_disable(bench.hw);
  restart_program_mode(bench.hw);
  // The erase reaches ID words, configuration word and EEPROM too, not just program memory.
  EXPECT_EQ(snapshot(bench), erased_chip());
  EXPECT_EQ(read_word(bench.hw, 4), 0x3FFFu);
  EXPECT_TRUE(bench.messages.empty());
}

// 0x000F and 0x0003 have bits 13 to 4 all clear. 0x3FEF clears bit 4 alone, which is enough for
// the 16C84 but not for the 16F84.
INSTANTIATE_TEST_SUITE_P(
    Pic14, Protection,
    ::testing::Values(ProtectCase{"pic16f84", 0x000F, true}, ProtectCase{"pic16f84a", 0x0003, true},
                      ProtectCase{"pic16f84", 0x3FEF, false},  // the 16F84 wants all of 13-4
                      ProtectCase{"pic16c84", 0x3FEF, true},   // the 16C84 has bit 4 alone
                      ProtectCase{"pic16c84", 0x3FFF, false}),
    [](const auto& p) {
      return std::string(p.param.model) + "_" + std::to_string(p.param.config);
    });

TEST(Pic14, ProtectionTakesEffectAsSoonAsTheConfigurationWordIsWritten) {
  Bench bench("pic16f84");
  fill(bench);
  enter_program_mode(bench.hw);
  // Loads the latch with a protecting value, bits 13 to 4 clear, and goes to 0x2000; after seven
  // increments the cycle writes it to the configuration word.
  load_word(bench.hw, 0, 0x000F);
  increments(bench.hw, 7);
  cycle(bench.hw);
  restart_program_mode(bench.hw);
  // The cell still holds 0x1000, as the check at the end shows; protection only hides it from a
  // read.
  EXPECT_EQ(read_word(bench.hw, 4), 0u);
  load_word(bench.hw, 2, 0x0055);
  cycle(bench.hw);
  lines_off(bench.hw);
  // Looks at the cell directly, since a read through the frames would give 0 whether or not the
  // write had worked.
  EXPECT_EQ(bench.cell(0), 0x1000u) << "a protected chip takes no write";
}

// The middle fields go straight to the disable sequence, each case spoiling one step and keeping
// the others right.
struct DisableCase {
  const char* name;
  int increments_to_config;
  bool setup;
  int wait_units;
  bool erases;
};

class BrokenDisable : public ::testing::TestWithParam<DisableCase> {};

TEST_P(BrokenDisable, LeavesTheChipProtected) {
  const DisableCase& c = GetParam();
  Bench bench("pic16f84");
  fill(bench);
  bench.cell(0x2007) = 0x000F;
  // Taken after the configuration word is set, so the protected state is part of what must be
  // preserved.
  const Cells before = snapshot(bench);
  enter_program_mode(bench.hw);
  protect_disable(bench.hw, c.increments_to_config, c.setup, c.wait_units);
  EXPECT_EQ(snapshot(bench), before);
  // Only the shortened wait is a protocol violation, and it is reported once although two commands
  // follow. The other cases fail silently.
  EXPECT_EQ(bench.messages.size(), c.wait_units < 100 ? 1u : 0u);
}

// Six increments stop at 0x2006, one short of the configuration word. Fifty units are 5 ms, half
// of the cycle.
INSTANTIATE_TEST_SUITE_P(
    Pic14, BrokenDisable,
    ::testing::Values(DisableCase{"without_commands_1_and_7", 7, false, 100, false},
                      DisableCase{"away_from_the_configuration_word", 6, true, 100, false},
                      DisableCase{"cut_short_by_a_command", 7, true, 50, false}),
    [](const auto& p) { return std::string(p.param.name); });

// Covers three ways to change a cell: a write, a bulk erase and the erase by the disable sequence.
// The failing cell must withstand each one while other cells change.
TEST(Pic14, FailingCellKeepsItsValueThroughWritesAndErases) {
  Bench bench("pic16f84", {.fail_address = 0x0001});
  // Sets the cells directly, so even the failing one gets its value, 0x1001, which it then has to
  // keep.
  fill(bench);
  enter_program_mode(bench.hw);
  // Gives word 0 and word 1 the same write, the first being the healthy one to compare with.
  for (int address = 0; address < 2; ++address) {
    load_word(bench.hw, 2, 0x0000);
    cycle(bench.hw);
    increment_address(bench.hw);
  }
  EXPECT_EQ(bench.cell(0), 0x0000u);
  EXPECT_EQ(bench.cell(1), 0x1001u);
  send_command(bench.hw, 9);
  // The erase was sent without a wait; turning the lines off lets it end before the cells are
  // looked at.
  lines_off(bench.hw);
  EXPECT_EQ(bench.cell(0), 0x3FFFu);
  EXPECT_EQ(bench.cell(1), 0x1001u);

  // The failing cell is now EEPROM byte 0, which the fill sets to 0x00, a value clearly different
  // from an erased 0xFF.
  Bench eeprom("pic16f84a", {.fail_address = 0x2100});
  fill(eeprom);
  enter_program_mode(eeprom.hw);
  protect_disable(eeprom.hw);
  // The expected chip is the fully erased one with that single byte put back to its old value.
  EXPECT_EQ(snapshot(eeprom), with(erased_chip(), {{0x2100, 0x00}}));
}

}  // namespace
}  // namespace mova::test
