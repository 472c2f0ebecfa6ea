/*
 * Writes bytes to the register model's ports and compares the line states it passes to an attached
 * backend with those expected. The meaning of a byte sent to port 0x32 depends on the ones before
 * it: after an internal reset come a mode byte and perhaps sync characters, and only then commands
 * that move lines. Port 0x33 is read for the input.
 */
#include "port/registers.h"

#include <gtest/gtest.h>

#include <vector>

namespace mova {
namespace {

// Logs each call, even one repeating the last state, so a redundant call from the model would show
// up as an extra entry.
class LineLog : public LineBackend {
 public:
  void set_lines(const LineState& lines) override { changes.push_back(lines); }
  bool read_data_in() override { return cts; }
  void delay_iteration() override { ++iterations; }
  std::uint64_t now_us() override { return iterations; }

  std::vector<LineState> changes;
  bool cts = false;
  std::uint64_t iterations = 0;
};

LineState lines(bool clock, bool data, bool vpp) { return LineState{clock, data, vpp}; }

TEST(Registers, CommandBitsDriveClockDataAndVpp) {
  Registers registers;
  LineLog log;
  registers.attach(&log);
  // Bit 5 is clock, bit 1 data and bit 3 vpp, so 0x20 raises clock alone and 0x22 adds data.
  registers.out(0x32, 0x20);
  registers.out(0x32, 0x22);
  registers.out(0x32, 0x22);  // no change: no call
  registers.out(0x32, 0x08);
  registers.out(0x32, 0x15);  // transmitter/receiver enable and error reset touch no line
  registers.out(0x30, 0xFF);  // another port
  const std::vector<LineState> expected = {lines(true, false, false), lines(true, true, false),
                                           lines(false, false, true), lines(false, false, false)};
  EXPECT_EQ(log.changes, expected);
}

TEST(Registers, ResetSequenceTakesTheModeByteWithoutTouchingLines) {
  Registers registers;
  LineLog log;
  registers.attach(&log);
  registers.out(0x32, 0x2A);
  // 0x40 is the internal reset. Read as a command, 0x4E would raise data and vpp, since bits 1 and
  // 3 are set.
  for (int b : {0x00, 0x00, 0x00, 0x40, 0x4E, 0x00}) registers.out(0x32, static_cast<std::uint8_t>(b));
  // 0x4E is a mode byte after the internal reset: the lines stay low.
  EXPECT_EQ(log.changes, (std::vector<LineState>{lines(true, true, true), lines(false, false, false)}));
  registers.out(0x32, 0x22);
  EXPECT_EQ(log.changes.back(), lines(true, true, false));
}

TEST(Registers, SyncModeSwallowsItsSyncCharacters) {
  struct Case {
    std::uint8_t mode;
    int sync_characters;
  };
  // Both modes have their two low bits clear, which selects sync mode; bit 7 set means one sync
  // character instead of two.
  for (const Case c : {Case{0x0C, 2}, Case{0x8C, 1}}) {
    Registers registers;
    LineLog log;
    registers.attach(&log);
    registers.out(0x32, 0x40);
    registers.out(0x32, c.mode);
    for (int i = 0; i < c.sync_characters; ++i) registers.out(0x32, 0x2A);
    EXPECT_TRUE(log.changes.empty()) << int(c.mode);
    registers.out(0x32, 0x2A);
    EXPECT_EQ(log.changes, (std::vector<LineState>{lines(true, true, true)})) << int(c.mode);
  }
}

TEST(Registers, SystemPortShowsCtsActiveLowInBit6) {
  Registers registers;
  LineLog log;
  EXPECT_EQ(registers.in(0x33) & 0x40, 0x40) << "no backend: CTS off";
  registers.attach(&log);
  log.cts = true;
  EXPECT_EQ(registers.in(0x33) & 0x40, 0);
  log.cts = false;
  EXPECT_EQ(registers.in(0x33) & 0x40, 0x40);
}

TEST(Registers, WithoutBackendOnlyTheModelChanges) {
  Registers registers;
  registers.out(0x32, 0x2A);
  EXPECT_EQ(registers.lines(), lines(true, true, true));
  registers.delay_iteration();
}

}  // namespace
}  // namespace mova
