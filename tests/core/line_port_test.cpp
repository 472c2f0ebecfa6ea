/*
 * Checks the exact bytes and waits that the line functions send to the programmer's port. Each
 * test builds a Hardware on a RecordingPort, sets fields of its line_record and calls one or more
 * functions; the port keeps every write with the delay iterations that came before it, and counts
 * those after the last write as pending. The functions share command_shadow, the copy of the
 * output lines: a change to one line writes the whole byte again, so the other lines keep their
 * state.
 */
#include "core/line_port.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/recording_port.h"

namespace mova {
namespace {

using test::PrintTo;

using test::RecordingPort;
using Bytes = std::vector<std::uint8_t>;

struct BitCase {
  const char* name;
  bool vpp_high;
  bool one;
  Bytes expected;
};

class ClockBits : public ::testing::TestWithParam<BitCase> {};

// The shadow is set directly, without a write, so the record holds only what the clock function
// sent. A one raises clock and data together, drops the clock while data is still up, then drops
// data: 2A, 0A, 08 with Vpp high. A zero needs only the two clock edges.
TEST_P(ClockBits, WriteTheWholeShadowAtEveryChange) {
  RecordingPort port;
  Hardware hw(port);
  if (GetParam().vpp_high) hw.line_record.command_shadow = hw.line_record.vpp_mask;
  if (GetParam().one) {
    clock_one(hw);
  } else {
    clock_zero(hw);
  }
  EXPECT_EQ(port.bytes(), GetParam().expected);
  EXPECT_EQ(port.pending, 0u) << "no delay follows the last write";
}

INSTANTIATE_TEST_SUITE_P(
    LineRecord, ClockBits,
    ::testing::Values(BitCase{"one_vpp_high", true, true, {0x2A, 0x0A, 0x08}},
                      BitCase{"zero_vpp_high", true, false, {0x28, 0x08}},
                      BitCase{"one_vpp_low", false, true, {0x22, 0x02, 0x00}},
                      BitCase{"zero_vpp_low", false, false, {0x20, 0x00}}),
    [](const ::testing::TestParamInfo<BitCase>& p) { return std::string(p.param.name); });

TEST(LineRecord, EnterProgramModeHoldsVppHalfASecondThenPulsesItLow) {
  for (const std::uint8_t start : {std::uint8_t{0x00}, std::uint8_t{0x08}}) {
    RecordingPort port;
    Hardware hw(port);
    hw.line_record.command_shadow = start;
    hw.line_record.unit_delay_count = 100;
    enter_program_mode(hw);
    // The last number of each entry is the iterations since the write before. With a unit count of
    // 100, wait_10ms takes 10000 iterations, so 500000 is half a second. The first two writes
    // repeat the starting value, as neither start has clock or data raised.
    const std::vector<test::PortWrite> expected = {
        {0x32, start, 0}, {0x32, start, 0}, {0x32, 0x08, 0}, {0x32, 0x00, 500000},
        {0x32, 0x08, 10000}};
    EXPECT_EQ(port.writes, expected);
    EXPECT_EQ(port.pending, 10000u) << "returns 10 ms after the last rise";
  }
}

TEST(LineRecord, RestartDropsVppForTenMilliseconds) {
  RecordingPort port;
  Hardware hw(port);
  hw.line_record.command_shadow = 0x08;
  hw.line_record.unit_delay_count = 100;
  restart_program_mode(hw);
  const std::vector<test::PortWrite> expected = {{0x32, 0x00, 0}, {0x32, 0x08, 10000}};
  EXPECT_EQ(port.writes, expected);
  EXPECT_EQ(port.pending, 10000u);
}

TEST(LineRecord, PortInitIsTheUsartResetAndLeavesTheShadowAlone) {
  RecordingPort port;
  Hardware hw(port);
  hw.line_record.command_shadow = 0x2A;
  hw.line_record.bit_delay_count = 3;
  port_init(hw);
  EXPECT_EQ(port.bytes(), (Bytes{0x00, 0x00, 0x00, 0x40, 0x4E, 0x00}));
  // The first write is left out because no wait comes before it. The wait after the last byte
  // shows up as pending instead.
  for (std::size_t i = 1; i < port.writes.size(); ++i) EXPECT_EQ(port.writes[i].iterations_before, 3u);
  EXPECT_EQ(port.pending, 3u);
  // The port now holds 00 while the shadow still says 2A, so a later write from the shadow would
  // raise those lines again. lines_off brings both to zero.
  EXPECT_EQ(hw.line_record.command_shadow, 0x2A);
  lines_off(hw);
  EXPECT_EQ(port.bytes().back(), 0x00);
  EXPECT_EQ(hw.line_record.command_shadow, 0x00);
}

TEST(LineRecord, MasksAreDataNotConstants) {
  RecordingPort port;
  Hardware hw(port);
  // Masks that share no bit with the defaults show up any line value fixed in the code.
  hw.line_record.clock_mask = 0x01;
  hw.line_record.data_mask = 0x80;
  clock_one(hw);
  EXPECT_EQ(port.bytes(), (Bytes{0x81, 0x80, 0x00}));
}

struct DelayCase {
  std::int16_t bit_count;
  std::uint16_t unit_count;
  std::uint64_t bit_iterations;
  std::uint64_t unit_iterations;
};

TEST(LineRecord, DelayLoopsCountAsSignedAndUnsignedSixteenBit) {
  // A negative bit count runs no iterations at all, while a unit count of 65535 must not be taken
  // for -1 and skipped. wait_10ms is 100 unit delays, so its length follows the unit count alone.
  const DelayCase cases[] = {
      {1, 0, 1, 0}, {0, 1, 0, 1}, {-5, 200, 0, 200}, {32767, 65535, 32767, 65535}, {20, 100, 20, 100}};
  for (const DelayCase& c : cases) {
    RecordingPort port;
    Hardware hw(port);
    hw.line_record.bit_delay_count = c.bit_count;
    hw.line_record.unit_delay_count = c.unit_count;
    bit_delay(hw);
    EXPECT_EQ(port.total_iterations, c.bit_iterations) << c.bit_count;
    port.total_iterations = 0;
    unit_delay(hw);
    EXPECT_EQ(port.total_iterations, c.unit_iterations) << c.unit_count;
    port.total_iterations = 0;
    wait_10ms(hw);
    EXPECT_EQ(port.total_iterations, 100 * c.unit_iterations);
  }
}

TEST(LineRecord, SampleReadsCtsActiveLow) {
  RecordingPort port;
  Hardware hw(port);
  // 0xBF and 0x40 are complements: the first clears just bit 0x40, the second sets just that bit.
  // The result can therefore depend on no other input line.
  port.input_value = 0xBF;
  EXPECT_TRUE(sample_data_in(hw));
  port.input_value = 0x40;
  EXPECT_FALSE(sample_data_in(hw));
}

}  // namespace
}  // namespace mova
