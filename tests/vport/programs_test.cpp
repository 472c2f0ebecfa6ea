// movaf84 and mova509, unchanged, on the virtual port through their serial
// backend (MOVA_PORT=tty:): a full chip programmed and verified, verified
// again, read out and erased or blank-checked, strict. Every run prints what
// the same run prints on the simulator's own backend, and leaves the same
// chip image and the same read-out file.
#include <gtest/gtest.h>

#include <functional>

#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

struct FamilyCase {
  const char* name;
  const char* chip;
  std::function<RunSpec(std::vector<std::string>, std::string)> program;
  std::string (*full_hex)();
  bool virtual_clock;
};

// A case prints as its name in the test list and in failures.
void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }

class FullChip : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FullChip, SameRunsAsOnTheSimulatorsOwnBackend) {
  const FamilyCase& c = GetParam();
  VportDir on_sim;
  VportDir on_port;
  for (const VportDir* dir : {&on_sim, &on_port}) dir->write("full.hex", c.full_hex());
  std::vector<std::string> options = {std::string("--chip=") + c.chip, "--image=chip.hex",
                                      "--strict"};
  if (c.virtual_clock) options.push_back("--clock=virtual");
  for (const ChipStep& step : full_chip_steps()) {
    SCOPED_TRACE(step.args[0]);
    RunSpec sim_spec =
        c.program(step.args, std::string("sim:chip=") + c.chip + ",image=chip.hex,strict");
    sim_spec.input = step.input;
    const RunResult sim = on_sim.run(sim_spec);
    RunSpec spec = under_vport(options, c.program(step.args, ""));
    spec.env.erase("MOVA_PORT");  // mova-vport names its port
    spec.input = step.input;
    // How fast the virtual clock runs a whole chip is a figure of
    // bench/vport_latency.sh, not a bound here: a loaded machine or the
    // sanitizers would make it flaky.
    const RunResult port = on_port.run(spec);
    EXPECT_EQ(port.status, sim.status);
    EXPECT_TRUE(port.out == sim.out) << first_difference(port.out, sim.out);
    EXPECT_EQ(sim.err, "");
    expect_clean_summary(port.err, c.virtual_clock);
    EXPECT_TRUE(on_port.read("chip.hex") == on_sim.read("chip.hex"));
  }
  EXPECT_TRUE(on_port.read("back.hex") == on_sim.read("back.hex"));
}

RunSpec f84_run(std::vector<std::string> args, std::string port) {
  return movaf84(std::move(args), {{"MOVA_PORT", port}});
}

RunSpec c509_run(std::vector<std::string> args, std::string port) {
  return mova509(std::move(args), {{"MOVA_PORT", port}});
}

INSTANTIATE_TEST_SUITE_P(
    Vport, FullChip,
    ::testing::Values(FamilyCase{"movaf84_wall_clock", "pic16f84", f84_run, full_f84_hex, false},
                      FamilyCase{"mova509_wall_clock", "pic12c509", c509_run, full_c509_hex, false},
                      FamilyCase{"movaf84_virtual_clock", "pic16f84", f84_run, full_f84_hex, true},
                      FamilyCase{"mova509_virtual_clock", "pic12c509", c509_run, full_c509_hex,
                                 true}),
    [](const auto& p) { return std::string(p.param.name); });

// The ten-second timer test with an empty socket, on both clocks.
TEST(Vport, TimerTestOnBothClocks) {
  for (const bool virtual_clock : {false, true}) {
    SCOPED_TRACE(virtual_clock ? "virtual clock" : "wall clock");
    VportDir dir;
    const RunResult sim = dir.run(movaf84({"/t"}, {{"MOVA_PORT", "sim:chip=none"}}, "1\n"));
    std::vector<std::string> options = {"--strict"};
    if (virtual_clock) options.push_back("--clock=virtual");
    RunSpec spec = under_vport(options, movaf84({"/t"}, {}, "1\n"));
    const auto start = std::chrono::steady_clock::now();
    const RunResult port = dir.run(spec);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(port.status, 0);
    EXPECT_TRUE(port.out == sim.out) << first_difference(port.out, sim.out);
    expect_clean_summary(port.err, virtual_clock);
    // Only the order of the figures is checked: a loaded machine or the
    // sanitizers slow a run down, never to the ten seconds it stands for.
    if (virtual_clock) {
      EXPECT_LT(seconds, 9.0);
    } else {
      EXPECT_GT(seconds, 9.9) << "ten seconds on the wall clock";
    }
  }
}

}  // namespace
}  // namespace mova::test::vport
