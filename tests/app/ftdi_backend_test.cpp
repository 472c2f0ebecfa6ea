// Both programs whole through the FT232R backend's own code: the stream
// engine, the device layer and its libftdi calls answered by the simulated
// FT232R, which feeds the simulated programmer pin by pin. Every chip model,
// a full image, strict: each run prints what the same run prints on the
// simulator's own backend and leaves the same chip image and read-out file,
// and the simulated FT232R sees no line move where it must not.
#include <gtest/gtest.h>

#include "tests/support/vcd.h"
#include "tests/vport/vport_blackbox.h"

namespace mova::test {
namespace {

using vport::first_difference;
using vport::hex_records;

// A PIC12C508 in full but for its calibration word.
std::string full_c508_hex() {
  std::vector<std::uint16_t> program;
  for (std::uint16_t a = 0; a < 511; ++a)
    program.push_back(static_cast<std::uint16_t>((a * 41 + 7) % 4096));
  return hex_records(0, program) + hex_records(0x200, {5, 6, 7, 8}) + hex_records(0xFFF, {0xFEA}) +
         ":00000001FF\r\n";
}

struct ModelCase {
  const char* name;
  const char* chip;
  bool f84;
  std::vector<std::string> mode;
  std::string (*full_hex)();
  // The wiring of the simulated cable and of the backend, when not the
  // RS-232 cable's.
  const char* pins;
};

void PrintTo(const ModelCase& c, std::ostream* os) {
  *os << c.name;
}

RunSpec program_run(const ModelCase& c, std::vector<std::string> args, const std::string& port) {
  args.insert(args.begin(), c.mode.begin(), c.mode.end());
  return c.f84 ? movaf84(std::move(args), {{"MOVA_PORT", port}})
               : mova509(std::move(args), {{"MOVA_PORT", port}});
}

class FtdiFullChip : public ::testing::TestWithParam<ModelCase> {};

TEST_P(FtdiFullChip, SameRunsAsOnTheSimulatorsOwnBackend) {
  const ModelCase& c = GetParam();
  vport::VportDir on_sim;
  vport::VportDir on_ftdi;
  for (const vport::VportDir* dir : {&on_sim, &on_ftdi}) dir->write("full.hex", c.full_hex());
  const std::string keys = std::string("sim:chip=") + c.chip + ",image=chip.hex,strict";
  const std::string ft232r = c.pins != nullptr ? std::string(",ft232r=") + c.pins : ",ft232r";
  for (const vport::ChipStep& step : vport::full_chip_steps()) {
    SCOPED_TRACE(step.args[0]);
    RunSpec sim_spec = program_run(c, step.args, keys);
    sim_spec.input = step.input;
    const RunResult sim = on_sim.run(sim_spec);
    RunSpec ftdi_spec = program_run(c, step.args, keys + ft232r);
    ftdi_spec.input = step.input;
    const RunResult ftdi = on_ftdi.run(ftdi_spec);
    EXPECT_EQ(ftdi.status, sim.status);
    EXPECT_TRUE(ftdi.out == sim.out) << first_difference(ftdi.out, sim.out);
    EXPECT_EQ(sim.err, "");
    EXPECT_EQ(ftdi.err, "");
    EXPECT_TRUE(on_ftdi.read("chip.hex") == on_sim.read("chip.hex"));
  }
  EXPECT_TRUE(on_ftdi.read("back.hex") == on_sim.read("back.hex"));
}

INSTANTIATE_TEST_SUITE_P(
    Ftdi, FtdiFullChip,
    ::testing::Values(
        ModelCase{"pic16f84", "pic16f84", true, {}, vport::full_f84_hex, nullptr},
        ModelCase{"pic16f84a", "pic16f84a", true, {"/a"}, vport::full_f84_hex, nullptr},
        ModelCase{"pic16c84", "pic16c84", true, {"/c"}, vport::full_f84_hex, nullptr},
        ModelCase{"pic12c509", "pic12c509", false, {}, vport::full_c509_hex, nullptr},
        ModelCase{"pic12c508", "pic12c508", false, {"/8"}, full_c508_hex, nullptr},
        // A bare board at TTL level on other bits: the outputs ON while low,
        // the data read back high.
        ModelCase{"bare_board", "pic16f84a", true, {"/a"}, vport::full_f84_hex, "5-:6-:7-:1+"}),
    [](const auto& p) { return std::string(p.param.name); });

// A trace of a run through the FT232R backend shows the same changes and
// reads, in the same order, as the run on the simulator's own backend, each
// at least as late after the one before as there, and never earlier in time
// than the change before it.
TEST(FtdiBackend, ATraceShowsTheSameChangesAndReadsInOrder) {
  vport::VportDir dir;
  dir.write("full.hex", vport::full_f84_hex());
  std::vector<Vcd> traces;
  for (const char* port : {"sim:chip=pic16f84a,strict", "sim:chip=pic16f84a,strict,ft232r"}) {
    RunSpec spec = movaf84({"/a", "full"}, {{"MOVA_PORT", port}, {"MOVA_TRACE", "t.vcd"}});
    spec.input = "1\n";
    const RunResult r = dir.run(spec);
    ASSERT_EQ(r.status, 0) << r.err;
    traces.push_back(parse_vcd(dir.read("t.vcd")));
  }
  const std::vector<VcdChange>& sim = traces[0].changes;
  const std::vector<VcdChange>& ftdi = traces[1].changes;
  ASSERT_EQ(ftdi.size(), sim.size());
  std::size_t shorter = 0;
  for (std::size_t i = 0; i < sim.size(); ++i) {
    ASSERT_EQ(ftdi[i].wire, sim[i].wire) << i;
    ASSERT_EQ(ftdi[i].value, sim[i].value) << i;
    if (i == 0) continue;
    ASSERT_GE(ftdi[i].time, ftdi[i - 1].time) << i;
    if (ftdi[i].time - ftdi[i - 1].time < sim[i].time - sim[i - 1].time) {
      ++shorter;
      ADD_FAILURE() << "change " << i << " (" << ftdi[i].wire << " " << ftdi[i].value << ") "
                    << ftdi[i].time - ftdi[i - 1].time << " us after the one before, against "
                    << sim[i].time - sim[i - 1].time << " us; before it " << ftdi[i - 1].wire << " "
                    << ftdi[i - 1].value << " at " << ftdi[i - 1].time << ", sim at "
                    << sim[i - 1].time;
    }
  }
  EXPECT_EQ(shorter, 0u) << "intervals shorter than on the simulator's own backend";
}

// The cable pulled out halfway, at several points of a run: the run stops at
// once with one line and status 3, its console so far is what the whole run
// prints up to there, and it never says that the chip was written.
TEST(FtdiBackend, ACablePulledOutHalfwayStopsTheRunWithStatus3) {
  vport::VportDir whole;
  whole.write("full.hex", vport::full_f84_hex());
  RunSpec whole_spec = movaf84({"/a", "full"}, {{"MOVA_PORT", "sim:chip=pic16f84a,strict"}});
  whole_spec.input = "1\n";
  const RunResult reference = whole.run(whole_spec);
  ASSERT_EQ(reference.status, 0);
  for (const char* at : {"1", "2", "300", "1500", "3300"}) {
    SCOPED_TRACE(at);
    vport::VportDir dir;
    dir.write("full.hex", vport::full_f84_hex());
    RunSpec spec = movaf84(
        {"/a", "full"},
        {{"MOVA_PORT", std::string("sim:chip=pic16f84a,strict,ft232r,ft232r_unplug=") + at}});
    spec.input = "1\n";
    const RunResult r = dir.run(spec);
    EXPECT_EQ(r.status, 3);
    // libftdi leaves an earlier call's text when a submit fails: never quoted.
    const std::string opening_failure =
        "movaf84: MOVA_PORT=sim:chip=pic16f84a,strict,ft232r,ft232r_unplug=" + std::string(at) +
        ": cannot set up the FT232R (ftdi_write_data_submit failed (-1): libusb did not take the "
        "write); was the cable unplugged?\n";
    const std::string run_failure =
        "movaf84: the FT232R (simulated) failed (ftdi_write_data_submit failed (-1): libusb did "
        "not take the write); was the cable unplugged? The run is stopped\n";
    EXPECT_EQ(r.err,
              std::string(at) == "1" || std::string(at) == "2" ? opening_failure : run_failure);
    // The stopped run ends its last counter line.
    std::string shown = r.out;
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    EXPECT_TRUE(shown == reference.out.substr(0, shown.size()))
        << vport::first_difference(shown, reference.out);
    EXPECT_EQ(r.out.find("書き込み完了"), std::string::npos);
  }
}

// A strict violation stops the run from the far side of the stream: status
// 4, the violation alone on stderr, and the lines still switched off
// through the cable (the simulated FT232R says nothing of a line left ON).
TEST(FtdiBackend, AStrictViolationStopsTheRunAndTheLinesGoOff) {
  vport::VportDir dir;
  const RunResult r =
      dir.run(movaf84({"/t"}, {{"MOVA_PORT", "sim:chip=pic16f84a,strict,ft232r"}}, "1\n"));
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err,
            "sim: protocol violation at 5060 us: clock edge 4 us after Vpp rose (hold time 5 us)\n");
}

// The cable's samples stop coming back halfway: the run stops with one
// line, and nothing of the stream still in the cable's FIFO leaves as
// serial data once the pins are the UART's again (the simulated FT232R
// would tell it, and every start bit would be a Vpp pulse).
TEST(FtdiBackend, AStalledCableLeavesNoByteOfTheStreamBehind) {
  vport::VportDir dir;
  dir.write("full.hex", vport::full_f84_hex());
  RunSpec spec =
      movaf84({"/a", "full"}, {{"MOVA_PORT", "sim:chip=pic16f84a,strict,ft232r,ft232r_stall=300"}});
  spec.input = "1\n";
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "movaf84: the FT232R (simulated) failed (the samples stopped coming back after 0 of "
            "248 bytes); was the cable unplugged? The run is stopped\n");
}

// A pins= whose data line has the wrong polarity reads the data line ON
// with every output off: refused as a wiring fault before Vpp ever rises,
// instead of a run that ends in "no chip".
TEST(FtdiBackend, AWrongPinsWiringIsRefusedBeforeVpp) {
  vport::VportDir dir;
  dir.write("full.hex", vport::full_f84_hex());
  RunSpec spec = movaf84({"/a", "full"},
                         {{"MOVA_PORT", "sim:chip=pic16f84a,strict,ft232r,pins=2-:4-:0-:3+"}});
  spec.input = "1\n";
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "movaf84: MOVA_PORT=sim:chip=pic16f84a,strict,ft232r,pins=2-:4-:0-:3+: wiring fault: "
            "with the all-off byte 0x15 the FT232R's pins read 0xFF, the data line ON with every "
            "output off, so pins=2-:4-:0-:3+ is not this cable's wiring; the lines are switched "
            "off before Vpp and the device released\n");
}

// MOVA_PORT is shown with its control bytes as '?' and cut to a sane
// length: an escape sequence or a newline in it never reaches the terminal.
TEST(FtdiBackend, ASettingsControlBytesAndLengthNeverReachTheTerminal) {
  vport::VportDir dir;
  const std::string port =
      "ftdi:s:0x0403:0x6001:\x1b[2J\nX," + std::string(100'000, 'x') + "=1";
  const RunResult r = dir.run(movaf84({"/r", "new"}, {{"MOVA_PORT", port}}));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
  EXPECT_LT(r.err.size(), 1'000u);
  EXPECT_EQ(r.err.rfind("movaf84: MOVA_PORT=ftdi:s:0x0403:0x6001:?[2J?X,xxx", 0), 0u) << r.err;
  EXPECT_FALSE(dir.exists("new.hex"));
}

// Without libftdi1 everything else is built, and the backend says it is
// missing before anything is touched. (With it, ftdi: would look for a
// real device, which no test may do.)
TEST(FtdiBackend, ABuildWithoutLibftdiSaysSo) {
  constexpr bool built = MOVA_FTDI_BUILT != 0;
  if (built) GTEST_SKIP() << "built with libftdi1";
  vport::VportDir dir;
  const RunResult r = dir.run(movaf84({"/r", "new"}, {{"MOVA_PORT", "ftdi:"}}));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "movaf84: MOVA_PORT=ftdi:: the FT232R backend is not built into this program (it was "
            "built without libftdi1; install libftdi1-dev and pkg-config and build it again)\n");
  EXPECT_FALSE(dir.exists("new.hex"));
}

}  // namespace
}  // namespace mova::test
