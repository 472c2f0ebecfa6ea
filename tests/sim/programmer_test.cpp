// The simulated programmer: the circuit between the PC's lines and the
// chip's DATA pin, the socket, and what it tells at the end of a run.
#include "sim/programmer.h"

#include <gtest/gtest.h>

#include "tests/sim/sim_bench.h"
#include "tests/support/case_name.h"

namespace mova::test {
namespace {

using test::PrintTo;

// A chip that drives DATA as told, and notes a violation at every Vpp rise.
class PuppetChip : public sim::Chip {
 public:
  explicit PuppetChip(std::optional<bool>& drive) : drive_(drive) {}
  void on_pins(std::uint64_t time_us, const sim::Pins& pins) override {
    if (pins.vpp && !vpp_) violations_.note(time_us, "Vpp rose");
    vpp_ = pins.vpp;
  }
  std::optional<bool> driven_data(std::uint64_t) override { return drive_; }

 private:
  std::optional<bool>& drive_;
  bool vpp_ = false;
};

struct LevelCase {
  const char* name;
  bool chip_in_socket;
  std::optional<bool> chip_drives;
  bool pc_data;
  bool level;
};

class LevelRead : public ::testing::TestWithParam<LevelCase> {};

// The PC's data output reaches the pin through a resistor: a driving chip
// can pull the level low, never raise it over a low PC output.
TEST_P(LevelRead, ThroughTheCircuit) {
  const LevelCase& c = GetParam();
  std::optional<bool> drive = c.chip_drives;
  sim::ProgrammerOptions options;
  options.message = [](const std::string&) {};
  sim::Programmer programmer(options,
                             c.chip_in_socket ? std::make_unique<PuppetChip>(drive) : nullptr);
  programmer.set_lines({false, c.pc_data, true});
  EXPECT_EQ(programmer.read_data_in(), c.level);
}

INSTANTIATE_TEST_SUITE_P(
    Programmer, LevelRead,
    ::testing::Values(LevelCase{"chip_drives_1_pc_raises", true, true, true, true},
                      LevelCase{"chip_drives_0_pc_raises", true, false, true, false},
                      LevelCase{"chip_drives_1_pc_low", true, true, false, false},
                      LevelCase{"chip_drives_0_pc_low", true, false, false, false},
                      LevelCase{"chip_silent_pc_raises", true, std::nullopt, true, true},
                      LevelCase{"chip_silent_pc_low", true, std::nullopt, false, false},
                      LevelCase{"empty_socket_pc_raises", false, std::nullopt, true, true},
                      LevelCase{"empty_socket_pc_low", false, std::nullopt, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Programmer, AnEmptySocketReadsWhatThePcDrivesAndCountsTime) {
  std::vector<std::string> messages;
  sim::ProgrammerOptions options;
  options.stats = true;
  options.message = [&](const std::string& line) { messages.push_back(line); };
  {
    sim::Programmer programmer(options, nullptr);
    programmer.set_lines({true, true, true});
    for (int i = 0; i < 1234; ++i) programmer.delay_iteration();
    EXPECT_EQ(programmer.now_us(), 1234u);
    EXPECT_TRUE(programmer.read_data_in());
    programmer.set_lines({});
    EXPECT_FALSE(programmer.read_data_in());
    programmer.close();
    programmer.close();
  }
  EXPECT_EQ(messages, std::vector<std::string>{"sim: delays requested 1234 us"});
}

TEST(Programmer, StrictStopsOnceAtTheFirstViolationAndTellsEveryOne) {
  std::optional<bool> drive;
  Bench bench(std::make_unique<PuppetChip>(drive), FrameGap::four_bit_delays, true);
  for (int i = 0; i < 3; ++i) {
    raise_lines(bench.hw, bench.hw.line_record.vpp_mask);
    bench.wait_us(7);
    lower_lines(bench.hw, bench.hw.line_record.vpp_mask);
  }
  EXPECT_EQ(bench.strict_stops, 1);
  EXPECT_EQ(bench.messages,
            (std::vector<std::string>{"sim: protocol violation at 0 us: Vpp rose",
                                      "sim: protocol violation at 7 us: Vpp rose",
                                      "sim: protocol violation at 14 us: Vpp rose"}));
}

}  // namespace
}  // namespace mova::test
