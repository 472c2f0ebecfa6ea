// The core's frames, sent through the register model and the simulated
// programmer to chips in the socket.
#include "core/frames.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/sim/sim_bench.h"
#include "tests/support/case_name.h"

namespace mova::test {
namespace {

using test::PrintTo;

// Bit 0 comes first, the order in which the frames are clocked out: bits_of(2, 6) gives 0, 1, 0,
// 0, 0, 0. Bits of value at or above count are dropped.
std::vector<bool> bits_of(unsigned value, int count) {
  std::vector<bool> bits;
  for (int i = 0; i < count; ++i) bits.push_back(((value >> i) & 1) != 0);
  return bits;
}

// a is taken by value, so the append works on a copy and the caller's vector stays as it was.
std::vector<bool> concat(std::vector<bool> a, const std::vector<bool>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Frames, LoadConfigurationZeroClocksTwentyTwoZeroBitsAndLoadsZero) {
  RecordingBench recording;
  RecordingChip& chip = recording.chip;
  load_word(recording.bench.hw, 0, 0);
  // 22 clocks are 6 command bits plus a 16-bit frame: a start bit, 14 data bits and a stop bit.
  // With command 0 and word 0 all of them are 0.
  EXPECT_EQ(chip.falling_bits, std::vector<bool>(22, false));
  ASSERT_FALSE(chip.events.empty());
  EXPECT_EQ(chip.events.back().what, "loaded");
  EXPECT_EQ(chip.events.back().value, 0u);

  // The same frame to a 16F84: the counter jumps to the first ID word and
  // the latch holds 0, which a cycle writes there.
  Bench f84("pic16f84");
  enter_program_mode(f84.hw);
  load_word(f84.hw, 0, 0);
  send_command(f84.hw, 8);
  wait_10ms(f84.hw);
  EXPECT_EQ(read_word(f84.hw, 4), 0u);
  EXPECT_EQ(f84.cell(0x2000), 0u);
  // Program word 0 still holds the erased value, so the cycle wrote at the ID word and not where
  // the counter stood before the load.
  EXPECT_EQ(f84.cell(0), 0x3FFFu);
  EXPECT_TRUE(f84.messages.empty());
}

struct CommandBitsCase {
  std::uint8_t code;
  std::vector<bool> bits;
};

// The cast makes the code print as a number; a std::uint8_t would be streamed as a character.
void PrintTo(const CommandBitsCase& c, std::ostream* out) { *out << "command " << int{c.code}; }

class CommandBits : public ::testing::TestWithParam<CommandBitsCase> {};

TEST_P(CommandBits, GoOutLeastSignificantFirst) {
  RecordingBench recording;
  RecordingChip& chip = recording.chip;
  send_command(recording.bench.hw, GetParam().code);
  EXPECT_EQ(chip.falling_bits, GetParam().bits);
  ASSERT_FALSE(chip.events.empty());
  // The time is copied from the event itself, so it cannot make the comparison fail; the kind of
  // event and its value decide.
  EXPECT_EQ(chip.events.back(),
            (DecodedEvent{"command", chip.events.back().time_us, GetParam().code}));
}

// 0x18 is 011000 in binary, sent from the right as 0, 0, 0, 1, 1, 0. The test name shows it in
// decimal, code_24.
INSTANTIATE_TEST_SUITE_P(Frames, CommandBits,
                         ::testing::Values(CommandBitsCase{0x18, {0, 0, 0, 1, 1, 0}},
                                           CommandBitsCase{6, {0, 1, 1, 0, 0, 0}}),
                         [](const auto& p) { return "code_" + std::to_string(p.param.code); });

TEST(Frames, IncrementAddressMovesThe16F84ToTheNextWord) {
  Bench bench("pic16f84");
  bench.cell(0) = 0x0123;
  bench.cell(1) = 0x0456;
  enter_program_mode(bench.hw);
  // Reading must leave the counter in place: if it moved on too, the read after the increment
  // would miss word 1.
  EXPECT_EQ(read_word(bench.hw, 4), 0x0123u);
  increment_address(bench.hw);
  EXPECT_EQ(read_word(bench.hw, 4), 0x0456u);
  EXPECT_TRUE(bench.messages.empty());
}

TEST(Frames, AWordAboveFourteenBitsGoesOutAs3FFF) {
  RecordingBench recording;
  RecordingChip& chip = recording.chip;
  load_word(recording.bench.hw, 2, 0xFFFF);
  const std::vector<bool> frame = concat(concat({false}, std::vector<bool>(14, true)), {false});
  EXPECT_EQ(chip.falling_bits, concat(bits_of(2, 6), frame));
  // The event's value holds the command above bit 16 and the word below it: 0x23FFF here.
  EXPECT_EQ(chip.events.back().value, 2u << 16 | 0x3FFF);

  Bench f84("pic16f84");
  // The cell starts out programmed, because a blank one would read 0x3FFF even if the cycle had
  // written nothing.
  f84.cell(0) = 0x1234;
  enter_program_mode(f84.hw);
  load_word(f84.hw, 2, 0xFFFF);
  send_command(f84.hw, 8);
  wait_10ms(f84.hw);
  EXPECT_EQ(read_word(f84.hw, 4), 0x3FFFu);
}

// A chip that drives DATA at one level whenever asked.
class StuckChip : public sim::Chip {
 public:
  explicit StuckChip(bool level) : level_(level) {}
  // Clocks and commands are ignored, so the start and stop bits of a read frame have the same
  // level as its data bits.
  void on_pins(std::uint64_t, const sim::Pins&) override {}
  std::optional<bool> driven_data(std::uint64_t) override { return level_; }

 private:
  bool level_;
};

struct ReadCase {
  const char* name;
  std::uint16_t expected;
};

class ReadRange : public ::testing::TestWithParam<ReadCase> {};

// With the line stuck on, all 16 frame bits are 1; the expected 0x3FFF shows that the start and
// stop bits are left out of the word.
TEST_P(ReadRange, NeverAbove3FFF) {
  const std::string name = GetParam().name;
  std::unique_ptr<sim::Chip> chip;
  if (name == "line_stays_on") chip = std::make_unique<StuckChip>(true);
  if (name == "line_stays_off") chip = std::make_unique<StuckChip>(false);
  // Names other than the two stuck lines are simulator models. For the empty socket chip stays
  // null, and that is what the bench receives.
  if (name != "empty_socket" && !chip) chip = new_chip(name);
  Bench bench(std::move(chip),
              twelve_bit(name) ? FrameGap::fifteen_unit_delays : FrameGap::four_bit_delays);
  enter_program_mode(bench.hw);
  EXPECT_EQ(read_word(bench.hw, 4), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ReadRange,
    ::testing::Values(ReadCase{"line_stays_on", 0x3FFF}, ReadCase{"line_stays_off", 0},
                      ReadCase{"empty_socket", 0x3FFF},
                      ReadCase{"pic16f84", 0x3FFF},    // blank word 0
                      ReadCase{"pic12c509", 0x0FFF}),  // blank configuration word
    [](const auto& p) { return std::string(p.param.name); });

struct WaitCase {
  const char* name;
  FrameGap gap;
  bool read;
  std::uint64_t expected_us;  // last command clock falling to first frame clock rising
};

class FrameWait : public ::testing::TestWithParam<WaitCase> {};

// With bit_delay 10 us and unit_delay 100 us: the low time after the last
// command bit (one bit_delay), then 4 bit_delays, or 15 unit_delays.
TEST_P(FrameWait, SeparatesTheCommandFromItsFrame) {
  const WaitCase& c = GetParam();
  RecordingBench recording(c.gap);
  RecordingChip& chip = recording.chip;
  // 0x1555 alternates ones and zeros over the 14 bits, so a frame read one bit early or late would
  // give another value.
  chip.read_answer = 0x1555;
  if (c.read) {
    EXPECT_EQ(read_word(recording.bench.hw, 4), 0x1555u);
  } else {
    load_word(recording.bench.hw, 2, 0x1555);
  }
  const auto command = std::find_if(chip.events.begin(), chip.events.end(),
                                    [](const DecodedEvent& e) { return e.what == "command"; });
  // Both assertions must stop the test: below, the iterator is dereferenced and the seventh rising
  // edge is indexed.
  ASSERT_NE(command, chip.events.end());
  ASSERT_EQ(chip.rising_times.size(), 22u);
  // Rises 0 to 5 clock the command, so rise 6 is the first of the frame.
  EXPECT_EQ(chip.rising_times[6] - command->time_us, c.expected_us);
  EXPECT_TRUE(chip.violations().take().empty());
}

// At 10 us per bit_delay the short gap is 10 + 4 * 10 = 50 us; the long one is 10 + 15 * 100 =
// 1510 us. Loads and reads must wait equally long.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameWait,
    ::testing::Values(WaitCase{"movaf84_load", FrameGap::four_bit_delays, false, 50},
                      WaitCase{"movaf84_read", FrameGap::four_bit_delays, true, 50},
                      WaitCase{"mova509_load", FrameGap::fifteen_unit_delays, false, 1510},
                      WaitCase{"mova509_read", FrameGap::fifteen_unit_delays, true, 1510}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace mova::test
