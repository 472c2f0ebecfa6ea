// The PIC12C508 and PIC12C509 models, programmed through the core's frames
// as mova509 does it, checked against the chip facts.
#include "sim/pic12.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/sim/sim_bench.h"
#include "tests/support/case_name.h"

namespace mova::test {
namespace {

using test::PrintTo;

// The program size is enough to place the rest: the four ID words follow the last program word,
// and the configuration word is at 0xFFF on both models.
struct Model {
  const char* name;
  std::uint16_t program_words;
};

constexpr Model models[] = {{"pic12c508", 512}, {"pic12c509", 1024}};

// A count of 0 does nothing, which the counter tests use to read the word selected on entry.
void increments(Hardware& hw, int count) {
  for (int i = 0; i < count; ++i) increment_address(hw);
}

// Begin Programming, the pulse time in unit_delays, End Programming. With
// bit_delay 10 us the pulse lasts 150 us more than the wait: the low time
// of Begin's last bit and End's six clocks.
void pulse(Hardware& hw, int units = 1) {
  send_command(hw, 8);
  for (int i = 0; i < units; ++i) unit_delay(hw);
  send_command(hw, 14);  // End Programming
}

// Loads the value once and pulses it, so the latch has to keep it from one pulse to the next. The
// word must already be addressed. With one unit a pulse lasts 250 us; with no units just the 150
// us of the frames remain.
void program(Hardware& hw, std::uint16_t value, int pulses, int units = 1) {
  load_word(hw, 2, value);
  for (int i = 0; i < pulses; ++i) pulse(hw, units);
}

// Gives the words values that tell their addresses: program word 5 holds 0x805 and the second ID
// word 0x0A1. The calibration word, last in program memory, is overwritten like the others. Cells
// are set directly, past any programming rule.
void fill(Bench& bench, std::uint16_t program_words) {
  for (std::uint32_t a = 0; a < program_words; ++a) {
    bench.cell(a) = static_cast<std::uint16_t>(0x800 | a);
  }
  for (std::uint32_t a = 0; a < 4; ++a) {
    bench.cell(program_words + a) = static_cast<std::uint16_t>(0x0A0 + a);
  }
  bench.cell(0xFFF) = 0xFEE;  // CP (bit 3) set: not protected
}

// Both fields are functions because the same place in memory is a different number of increments
// on the two models.
struct CounterCase {
  const char* name;
  std::function<int(std::uint16_t)> increments;  // from the program memory size
  std::function<std::uint16_t(std::uint16_t)> expected;
};

class Pic12Counter : public ::testing::TestWithParam<CounterCase> {};

// Entering programming mode selects 0xFFF and the first increment goes to 0, so n increments reach
// word n - 1. On the 12C508, 513 increments give word 0x200, the first ID word, which holds 0x0A0.
TEST_P(Pic12Counter, StartsAtTheConfigurationWordThenCountsFromZero) {
  for (const Model& model : models) {
    Bench bench(model.name);
    fill(bench, model.program_words);
    enter_program_mode(bench.hw);
    increments(bench.hw, GetParam().increments(model.program_words));
    EXPECT_EQ(read_word(bench.hw, 4), GetParam().expected(model.program_words)) << model.name;
    EXPECT_TRUE(bench.messages.empty());
  }
}

// Past the ID words a read gives 0xFFF. The last case makes 1 + 0x800 increments: the first lands
// on word 0, and 2048 more come round to word 0 again, which reads 0x800, instead of meeting the
// configuration word's 0xFEE.
INSTANTIATE_TEST_SUITE_P(
    Pic12, Pic12Counter,
    ::testing::Values(CounterCase{"fff_after_entry", [](std::uint16_t) { return 0; },
                                  [](std::uint16_t) -> std::uint16_t { return 0xFEE; }},
                      CounterCase{"then_000", [](std::uint16_t) { return 1; },
                                  [](std::uint16_t) -> std::uint16_t { return 0x800; }},
                      CounterCase{"last_program_word", [](std::uint16_t n) { return n; },
                                  [](std::uint16_t n) -> std::uint16_t {
                                    // The n-th increment lands on word n - 1, so this is 0x9FF for
                                    // 512 words and 0xBFF for 1024.
                                    return static_cast<std::uint16_t>(0x800 | (n - 1));
                                  }},
                      CounterCase{"first_id_word_right_after",
                                  [](std::uint16_t n) { return n + 1; },
                                  [](std::uint16_t) -> std::uint16_t { return 0x0A0; }},
                      CounterCase{"last_id_word", [](std::uint16_t n) { return n + 4; },
                                  [](std::uint16_t) -> std::uint16_t { return 0x0A3; }},
                      CounterCase{"nothing_beyond", [](std::uint16_t n) { return n + 5; },
                                  [](std::uint16_t) -> std::uint16_t { return 0xFFF; }},
                      CounterCase{"never_the_configuration_word_again",
                                  [](std::uint16_t) { return 1 + 0x800; },
                                  [](std::uint16_t) -> std::uint16_t { return 0x800; }}),
    [](const auto& p) { return std::string(p.param.name); });

// The result is the AND of the old word and the low 12 bits written. For example 0xA5A and 0x0F0
// leave 0x050, and 0x3000 has no low bits at all, so it clears the word.
struct EpromCase {
  const char* name;
  std::uint16_t before;
  std::uint16_t written;
  std::uint16_t after;
};

class Eprom : public ::testing::TestWithParam<EpromCase> {};

TEST_P(Eprom, BitsGoFromOneToZeroOnly) {
  Bench bench("pic12c509");
  bench.cell(5) = GetParam().before;
  enter_program_mode(bench.hw);
  // Six and not five, because the first increment only moves from the configuration word to word
  // 0.
  increments(bench.hw, 6);
  program(bench.hw, GetParam().written, 1);
  EXPECT_EQ(read_word(bench.hw, 4), GetParam().after);
  EXPECT_TRUE(bench.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pic12, Eprom,
    ::testing::Values(EpromCase{"blank_takes_a_word", 0xFFF, 0xA5A, 0xA5A},
                      EpromCase{"ones_stay_ones_where_written_1", 0xA5A, 0x0F0, 0x050},
                      EpromCase{"zeros_never_come_back", 0x123, 0xFFF, 0x123},
                      EpromCase{"frame_bits_12_13_unused", 0xFFF, 0x3000, 0x000}),
    [](const auto& p) { return std::string(p.param.name); });

class Pulses : public ::testing::TestWithParam<unsigned> {};

// The read after each pulse shows that the word changes as a whole at the last one needed, and
// that reading in between does not reset the count or lose the loaded value.
TEST_P(Pulses, AWordReadsAsWrittenAfterTheChipsNumberOfPulses) {
  const unsigned needed = GetParam();
  // The bench option sets how many pulses a cell of this chip takes before it holds the value.
  Bench bench("pic12c508", {.pulses = needed});
  enter_program_mode(bench.hw);
  increment_address(bench.hw);
  load_word(bench.hw, 2, 0x2A5);
  for (unsigned given = 1; given <= needed; ++given) {
    pulse(bench.hw);
    EXPECT_EQ(read_word(bench.hw, 4), given < needed ? 0xFFFu : 0x2A5u) << given << " pulses";
  }
  EXPECT_TRUE(bench.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Pic12, Pulses, ::testing::Values(1u, 3u, 8u),
                         [](const auto& p) { return "pulses_" + std::to_string(p.param); });

TEST(Pic12, APulseShorterThan100MicrosecondsDoesNotCount) {
  Bench bench("pic12c509");
  // At a tenth of the usual bit delay the frames' share of a pulse falls from 150 to 15 us, making
  // room for pulses below the limit.
  bench.hw.line_record.bit_delay_count = 1;  // Begin to End: 15 us
  enter_program_mode(bench.hw);
  increment_address(bench.hw);
  // Five pulses without a wait last 15 us each. None reaches 100 us, so the word has to stay
  // blank.
  program(bench.hw, 0x000, 5, 0);
  EXPECT_EQ(read_word(bench.hw, 4), 0xFFFu);
  // One unit more makes the pulse 115 us, which counts. The value is still in the latch from the
  // load before.
  pulse(bench.hw, 1);
  EXPECT_EQ(read_word(bench.hw, 4), 0x000u);
}

// No increment is made, so the configuration word stays selected. It collects pulse time over many
// pulses: 39 of 250 us make 9.75 ms and change nothing, and the 40th completes 10 ms. A program
// word took a single such pulse.
TEST(Pic12, TheConfigurationWordNeedsTenMillisecondsOfPulses) {
  Bench bench("pic12c509");
  enter_program_mode(bench.hw);
  program(bench.hw, 0x00A, 39);  // 39 x 250 us
  EXPECT_EQ(read_word(bench.hw, 4), 0xFFFu);
  pulse(bench.hw);
  EXPECT_EQ(read_word(bench.hw, 4), 0x00Au);
  EXPECT_TRUE(bench.messages.empty());
}

// A way to interrupt a pulse that has run for one unit delay, with the time and wording of the
// message it must cause.
struct CutCase {
  const char* name;
  std::function<void(Hardware&)> cut;
  std::uint64_t after_us;  // from the start of the pulse to the violation
  const char* violation;
};

class CutPulse : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutPulse, DoesNotCount) {
  Bench bench("pic12c509");
  enter_program_mode(bench.hw);
  increment_address(bench.hw);
  load_word(bench.hw, 2, 0x000);
  send_command(bench.hw, 8);
  // The pulse begins when the last clock of the command falls, and the call returns one low time
  // of 10 us later.
  const std::uint64_t begun = bench.now() - 10;
  unit_delay(bench.hw);
  GetParam().cut(bench.hw);
  // An End Programming that arrives after the cut must neither complete the pulse nor add a second
  // message.
  send_command(bench.hw, 14);  // End Programming
  lines_off(bench.hw);
  EXPECT_EQ(bench.cell(0), 0xFFFu);
  EXPECT_EQ(bench.messages,
            std::vector<std::string>{"sim: protocol violation at " +
                                     std::to_string(begun + GetParam().after_us) +
                                     " us: " + GetParam().violation + " (begun at " +
                                     std::to_string(begun) + " us); the pulse does not count"});
}

// Both times include the 10 us low time and the 100 us wait, so Vpp falls at 110. The other
// command is noticed 120 us later, at 230, since the model must receive the code before it can
// tell it from the End Programming that is allowed here.
INSTANTIATE_TEST_SUITE_P(
    Pic12, CutPulse,
    ::testing::Values(CutCase{"vpp_dropped", [](Hardware& hw) { restart_program_mode(hw); }, 110,
                              "Vpp fell during a programming pulse"},
                      CutCase{"another_command", [](Hardware& hw) { read_word(hw, 4); }, 230,
                              "command during a programming pulse"}),
    [](const auto& p) { return std::string(p.param.name); });

// Each unknown code is told once, as a note at the falling edge of its sixth
// clock: the second round of the same codes tells nothing more.
TEST(Pic12, UnknownCodesAreIgnoredAndToldOnce) {
  Bench bench("pic12c509", {}, true);
  enter_program_mode(bench.hw);
  for (int round = 0; round < 2; ++round) {
    for (int code : {0, 1, 3, 5, 7, 9, 0x0B, 0x18, 0x3F})
      send_command(bench.hw, static_cast<std::uint8_t>(code));
  }
  increment_address(bench.hw);
  program(bench.hw, 0x0C3, 1);
  lines_off(bench.hw);
  EXPECT_EQ(bench.cell(0), 0x0C3u);
  EXPECT_EQ(bench.cell(0xFFF), 0xFFFu);
  std::vector<std::string> expected;
  const std::pair<const char*, const char*> told[] = {
      {"520110", "0x00"}, {"520240", "0x01"}, {"520380", "0x03"},
      {"520520", "0x05"}, {"520670", "0x07"}, {"520810", "0x09"},
      {"520960", "0x0B"}, {"521100", "0x18"}, {"521270", "0x3F"}};
  for (const auto& [time_us, code] : told) {
    expected.push_back("sim: note at " + std::string(time_us) +
                       " us: the pic12c509 does not implement command " + code + " and ignores it");
  }
  EXPECT_EQ(bench.messages, expected);
  EXPECT_EQ(bench.strict_stops, 0) << "a note is no violation, even in a strict run";
}

// Runs each model without a calibration option and with 0xC1E. The word in question is the last of
// program memory, 0x1FF or 0x3FF, and it falls back to 0xC40 when no value is given.
TEST(Pic12, ANewChipIsBlankButForItsCalibrationWord) {
  for (const Model& model : models) {
    for (const std::optional<std::uint16_t> osccal :
         {std::optional<std::uint16_t>{}, std::optional<std::uint16_t>{0xC1E}}) {
      Bench bench(model.name, {.osccal = osccal});
      // The bound takes in the four ID words behind program memory; the configuration word lies
      // apart and is checked after the loop.
      for (std::uint32_t a = 0; a < model.program_words + 4u; ++a) {
        const std::uint16_t expected =
            a == model.program_words - 1u ? osccal.value_or(0xC40) : 0xFFF;
        ASSERT_EQ(bench.cell(a), expected) << model.name << " word " << a;
      }
      EXPECT_EQ(bench.cell(0xFFF), 0xFFFu);
    }
  }
}

// Protection is bit 3 of the configuration word. Once it is 0, words from 0x040 up to the end of
// program memory read as 0 and take no pulse, while the first 64 words and the ID words still
// read.
TEST(Pic12, ProtectionHidesAndLocksAllButTheFirst64WordsForEver) {
  for (const Model& model : models) {
    Bench bench(model.name);
    fill(bench, model.program_words);
    enter_program_mode(bench.hw);
    program(bench.hw, 0xFF7, 1, 100);  // CP to 0 with one pulse of 10.15 ms: 0xFEE -> 0xFE6
    const std::uint16_t last = static_cast<std::uint16_t>(model.program_words - 1);
    struct Read {
      int increments;
      std::uint16_t expected;
    };
    // Each count goes on from the read before it. On the 12C508 the steps reach 0x000, 0x03F,
    // 0x040, then 0x1BF further on 0x1FF, and one more the first ID word at 0x200.
    const Read reads[] = {
        {0, 0xFE6},                // the configuration word
        {1, 0x800},                // 0x000
        {0x3F, 0x83F},    {1, 0},  // 0x040
        {last - 0x40, 0},          // the calibration word
        {1, 0x0A0},                // first ID word
    };
    for (const Read& r : reads) {
      increments(bench.hw, r.increments);
      EXPECT_EQ(read_word(bench.hw, 4), r.expected) << model.name;
    }
    // The address only counts up, so entering programming mode again is the way back to the
    // configuration word.
    restart_program_mode(bench.hw);
    increments(bench.hw, 0x41);  // 0x040
    program(bench.hw, 0x000, 1);
    restart_program_mode(bench.hw);
    // Tries to set the protection bit again with enough pulse time. Memory of this kind cannot
    // turn a 0 into a 1, so the word stays 0xFE6.
    program(bench.hw, 0xFFF, 1, 100);
    increments(bench.hw, 2);  // 0x001
    program(bench.hw, 0x000, 1);
    lines_off(bench.hw);
    EXPECT_EQ(bench.cell(0x040), 0x840u) << "no write above 0x03F";
    EXPECT_EQ(bench.cell(0x001), 0x000u) << "the first 64 words stay writable";
    EXPECT_EQ(bench.cell(0xFFF), 0xFE6u) << "protection is for ever";
  }
}

// The failing cell, 0x201, is the second ID word of a 12C508. Its neighbour 0x200 gets the same
// eight pulses and takes them, which shows that the option spoils one cell and not the whole chip.
TEST(Pic12, FailingCellNeverTakesAPulse) {
  Bench bench("pic12c508", {.fail_address = 0x201});
  enter_program_mode(bench.hw);
  // From the configuration word 0x201 increments lead to 0x200, one short of the failing cell; the
  // single increment below moves on to it.
  increments(bench.hw, 0x201);
  program(bench.hw, 0x000, 8);
  increment_address(bench.hw);
  program(bench.hw, 0x000, 8);
  lines_off(bench.hw);
  EXPECT_EQ(bench.cell(0x200), 0x000u);
  EXPECT_EQ(bench.cell(0x201), 0xFFFu);
}

}  // namespace
}  // namespace mova::test
