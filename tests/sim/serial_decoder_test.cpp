// The serial interface both families share, driven pin by pin: entry into
// programming mode, the hold time, command and frame assembly, the gaps.
#include "sim/serial_decoder.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/sim/sim_bench.h"
#include "tests/support/case_name.h"

namespace mova::test {
namespace {

using test::PrintTo;

using sim::Violation;

struct EntryCase {
  const char* name;
  bool clock;
  bool data;
  bool enters;
  const char* note;  // nullptr: none; the chip stays out of the mode, no protocol fault
};

class Entry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(Entry, NeedsClockAndDataLowWhenVppRises) {
  const EntryCase& c = GetParam();
  RecordingChip chip;
  PinDriver pins(chip);
  pins.now = 100;
  pins.set(c.clock, c.data, false);
  pins.set(c.clock, c.data, true);
  std::vector<Violation> expected;
  if (c.note != nullptr) expected.push_back({100, c.note});
  EXPECT_EQ(chip.notes().take(), expected);
  EXPECT_TRUE(chip.violations().take().empty());
  EXPECT_EQ(chip.events.size(), c.enters ? 1u : 0u);
  // Clocking on does nothing for a chip that did not enter.
  pins.now = 200;
  pins.set(false, false, true);
  pins.bits(6, 6);
  EXPECT_EQ(chip.events.size(), c.enters ? 3u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    SerialDecoder, Entry,
    ::testing::Values(EntryCase{"low_low", false, false, true, nullptr},
                      EntryCase{"clock_high", true, false, false,
                                "Vpp rose with CLOCK high; programming mode not entered"},
                      EntryCase{"data_high", false, true, false,
                                "Vpp rose with DATA high; programming mode not entered"},
                      EntryCase{"both_high", true, true, false,
                                "Vpp rose with CLOCK and DATA high; programming mode not entered"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SerialDecoder, ClockRisingWithVppInOneWriteIsAnEntryWithClockHigh) {
  RecordingChip chip;
  PinDriver pins(chip);
  pins.set(true, false, true);
  EXPECT_EQ(
      chip.notes().take(),
      (std::vector<Violation>{{0, "Vpp rose with CLOCK high; programming mode not entered"}}));
  EXPECT_TRUE(chip.events.empty());
}

// The hold time is a fact of each family: 5 us on the 16F8x, 2 us on the 12C5xx.
struct HoldCase {
  const char* model;
  std::uint64_t first_edge_after;
  const char* violation;
};

void PrintTo(const HoldCase& c, std::ostream* out) {
  *out << c.model << ", first edge " << c.first_edge_after << " us after Vpp";
}

class Hold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(Hold, FirstClockEdgeWaitsAfterVppRises) {
  const HoldCase& c = GetParam();
  auto chip = new_chip(c.model);
  PinDriver pins(*chip);
  pins.enter(0);
  pins.now = c.first_edge_after;
  pins.clock(true);
  pins.now += 1;
  pins.clock(false);
  std::vector<Violation> expected;
  if (c.violation != nullptr) expected.push_back({c.first_edge_after, c.violation});
  EXPECT_EQ(chip->violations().take(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    SerialDecoder, Hold,
    ::testing::Values(HoldCase{"pic16f84", 0, "clock edge 0 us after Vpp rose (hold time 5 us)"},
                      HoldCase{"pic16f84a", 4, "clock edge 4 us after Vpp rose (hold time 5 us)"},
                      HoldCase{"pic16c84", 5, nullptr},
                      HoldCase{"pic12c508", 1, "clock edge 1 us after Vpp rose (hold time 2 us)"},
                      HoldCase{"pic12c509", 2, nullptr}),
    [](const auto& p) {
      return std::string(p.param.model) + "_after_" + std::to_string(p.param.first_edge_after);
    });

TEST(SerialDecoder, AssemblesCommandsAndFramesLeastSignificantBitFirst) {
  RecordingChip chip;
  PinDriver pins(chip);
  pins.enter();
  pins.bits(0x02, 6);  // starts at 5 us, 12 us long
  pins.frame(0x2A5C);
  pins.bits(0x26, 6);  // 6 with the unused top bit set: a 6-bit code, not 6
  const std::vector<DecodedEvent> expected = {{"entered", 0},     {"start", 5},
                                              {"command", 16, 2}, {"loaded", 48, 2u << 16 | 0x2A5C},
                                              {"start", 49},      {"command", 60, 0x26}};
  EXPECT_EQ(chip.events, expected);
  EXPECT_TRUE(chip.violations().take().empty());
}

TEST(SerialDecoder, DrivesDataFromTheSecondToTheFifteenthRisingClockOfAReadFrame) {
  RecordingChip chip;
  chip.read_answer = 0x2001;  // bits 0 and 13 set
  PinDriver pins(chip);
  pins.enter();
  pins.bits(4, 6);
  std::vector<std::optional<bool>> seen;
  for (int clock = 1; clock <= 16; ++clock) {
    pins.clock(true);
    seen.push_back(pins.driven());
    pins.now += 1;
    pins.clock(false);
    pins.now += 1;
  }
  std::vector<std::optional<bool>> expected(16, false);
  expected[0] = std::nullopt;   // start bit
  expected[1] = true;           // bit 0
  expected[14] = true;          // bit 13
  expected[15] = std::nullopt;  // released at the 16th
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(pins.driven(), std::nullopt);
}

TEST(SerialDecoder, VppFallingDropsAHalfSentCommand) {
  RecordingChip chip;
  PinDriver pins(chip);
  pins.enter();
  pins.bits(0x3F, 3);
  pins.vpp(false);
  pins.now += 10;
  pins.enter();
  pins.bits(6, 6);
  ASSERT_FALSE(chip.events.empty());
  EXPECT_EQ(chip.events.back(), (DecodedEvent{"command", pins.now - 1, 6}));
}

struct GapCase {
  const char* name;
  std::uint64_t gap_us;
  bool frame;  // the gap before a data frame, else before the next command
  const char* violation;
};

class Gap : public ::testing::TestWithParam<GapCase> {};

TEST_P(Gap, AtLeastOneMicrosecondAfterACommand) {
  const GapCase& c = GetParam();
  RecordingChip chip;
  PinDriver pins(chip);
  pins.enter();
  // Six bits with no low time after the last falling clock.
  pins.bits(c.frame ? 2 : 6, 5);
  pins.clock(true);
  pins.now += 1;
  pins.clock(false);
  const std::uint64_t end = pins.now;
  pins.now += c.gap_us;
  if (c.frame) {
    pins.frame(0);
  } else {
    pins.bits(6, 6);
  }
  std::vector<Violation> expected;
  if (c.violation != nullptr) expected.push_back({end + c.gap_us, c.violation});
  EXPECT_EQ(chip.violations().take(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    SerialDecoder, Gap,
    ::testing::Values(GapCase{"frame_0us", 0, true,
                              "data frame began 0 us after its command (at least 1 us)"},
                      GapCase{"frame_1us", 1, true, nullptr},
                      GapCase{"command_0us", 0, false,
                              "command began 0 us after the previous one (at least 1 us)"},
                      GapCase{"command_1us", 1, false, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

// DATA must stay put around every falling clock that latches it. In whole
// microseconds only a change at the very instant of the fall breaks that,
// whether in the same write as the fall or in a write of its own.
struct SetupHoldCase {
  const char* name;
  unsigned code;    // the command before the frame under test
  unsigned clocks;  // the 15 clocks before the last one: a frame's, or commands'
  std::function<void(PinDriver&)> last_bit;  // the exchange's last clock, DATA high before it
  const char* violation;                     // at 100 us; nullptr: none
};

class SetupHold : public ::testing::TestWithParam<SetupHoldCase> {};

TEST_P(SetupHold, DataHoldsStillAroundALatchingFall) {
  const SetupHoldCase& c = GetParam();
  RecordingChip chip;
  PinDriver pins(chip);
  pins.enter();
  pins.bits(c.code, 6);
  pins.now += 5;
  pins.bits(c.clocks, 15);
  pins.now = 99;
  pins.set(false, true, true);
  pins.set(true, true, true);
  pins.now = 100;
  c.last_bit(pins);
  std::vector<Violation> expected;
  if (c.violation != nullptr) expected.push_back({100, c.violation});
  EXPECT_EQ(chip.violations().take(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    SerialDecoder, SetupHold,
    ::testing::Values(
        SetupHoldCase{"with_the_fall_in_one_write", 2, 0,
                      [](PinDriver& p) { p.set(false, false, true); },
                      "DATA changed at the same instant as CLOCK fell in a data frame (setup "
                      "and hold time 100 ns each)"},
        SetupHoldCase{"just_before_the_fall", 2, 0,
                      [](PinDriver& p) {
                        p.set(true, false, true);
                        p.set(false, false, true);
                      },
                      "DATA changed at the same instant as CLOCK fell in a data frame (setup "
                      "and hold time 100 ns each)"},
        SetupHoldCase{"just_after_the_fall", 2, 0,
                      [](PinDriver& p) {
                        p.set(false, true, true);
                        p.set(false, false, true);
                      },
                      "DATA changed at the same instant as CLOCK fell in a data frame (setup "
                      "and hold time 100 ns each)"},
        SetupHoldCase{"in_a_command", 6, 0x7FFF, [](PinDriver& p) { p.set(false, false, true); },
                      "DATA changed at the same instant as CLOCK fell in a command (setup and "
                      "hold time 100 ns each)"},
        SetupHoldCase{"one_microsecond_after_the_fall", 2, 0,
                      [](PinDriver& p) {
                        p.set(false, true, true);
                        p.now += 1;
                        p.set(false, false, true);
                      },
                      nullptr},
        SetupHoldCase{"in_a_read_frame_nothing_is_latched", 4, 0,
                      [](PinDriver& p) { p.set(false, false, true); }, nullptr},
        SetupHoldCase{"with_a_rising_clock", 2, 0,
                      [](PinDriver& p) {
                        p.set(false, true, true);
                        p.now += 1;
                        p.set(true, false, true);
                      },
                      nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace mova::test
