// What each call of a serial-port program moves on the virtual port: the
// break calls and how long they hold Vpp on, a speed of 0 and back with and
// without hardware flow control, and the clocks the virtual clock covers.
// Every row drives the port by hand with the probe and reads the lines back
// from mova-vport's trace.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/vcd.h"
#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

using test::PrintTo;

struct LineCall {
  const char* name;
  std::vector<std::string> steps;
  std::string out;
  // Each time Vpp was on (a break), in microseconds of the virtual clock.
  std::vector<std::uint64_t> breaks_us;
};

class VportLineCalls : public ::testing::TestWithParam<LineCall> {};

TEST_P(VportLineCalls, MoveTheirLinesOrClock) {
  const LineCall& c = GetParam();
  VportDir dir;
  // The lines low first, as a programmer program starts: Vpp rising with
  // them high would be a protocol violation.
  std::vector<std::string> steps = {"open", "set:-"};
  steps.insert(steps.end(), c.steps.begin(), c.steps.end());
  steps.push_back("close");
  const RunResult r = dir.run(
      under_vport({"--chip=pic16f84", "--clock=virtual", "--trace=lines.vcd"}, probe(steps)));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "open: ok\nset:-: ok\n" + c.out + "close: ok\n");
  EXPECT_NE(r.err.find(", 0 protocol violations"), std::string::npos) << r.err;

  // Vpp's changes pair up as on and off; a break ends within 100 us of its
  // length (the clock reads of the calls around it).
  std::vector<std::uint64_t> vpp;
  for (const VcdChange& change : parse_vcd(dir.read("lines.vcd")).changes) {
    if (change.wire == "vpp") vpp.push_back(change.time);
  }
  ASSERT_EQ(vpp.size(), 2 * c.breaks_us.size()) << "breaks in the trace";
  for (std::size_t i = 0; i < c.breaks_us.size(); ++i) {
    const std::uint64_t held = vpp[2 * i + 1] - vpp[2 * i];
    EXPECT_GE(held, c.breaks_us[i]) << "break " << i;
    EXPECT_LT(held, c.breaks_us[i] + 100) << "break " << i;
  }
}

const LineCall line_calls[] = {
    // tcsendbreak: 0 is the default quarter second; the C library turns
    // any other duration into whole tenths of a second, rounded up.
    {"tcsendbreak_0", {"sendbreak:0"}, "sendbreak:0: ok\n", {250'000}},
    {"tcsendbreak_50", {"sendbreak:50"}, "sendbreak:50: ok\n", {100'000}},
    {"tcsendbreak_150", {"sendbreak:150"}, "sendbreak:150: ok\n", {200'000}},
    // TCSBRK with 0 sends the default break; with any other value it only
    // waits for the output to drain.
    {"ioctl_tcsbrk_0", {"tcsbrk:0"}, "tcsbrk:0: ok\n", {250'000}},
    {"ioctl_tcsbrk_1", {"tcsbrk:1"}, "tcsbrk:1: ok\n", {}},
    // TCSBRKP counts tenths of a second, 0 for the default.
    {"ioctl_tcsbrkp_0", {"tcsbrkp:0"}, "tcsbrkp:0: ok\n", {250'000}},
    {"ioctl_tcsbrkp_3", {"tcsbrkp:3"}, "tcsbrkp:3: ok\n", {300'000}},
    // TIOCMSET sets outputs only: CTS is the chip's data line read back.
    {"tiocmset_sets_no_input", {"set:CTS", "get"}, "set:CTS: ok\nget: -\n", {}},
    // A speed of 0 drops raised lines, at the chip too (its data line read
    // back on CTS falls with DTR).
    {"speed_0_drops_the_lines",
     {"set:DTR,RTS", "get", "speed:0", "get"},
     "set:DTR,RTS: ok\nget: DTR,RTS,CTS\nspeed:0: ok\nget: -\n",
     {}},
    // A speed of 0 drops DTR and RTS (data and clock); a speed restored
    // raises DTR, and RTS only without hardware flow control, which leaves
    // RTS to the driver.
    {"speed_0_and_back",
     {"speed:0", "get", "speed:9600", "get"},
     "speed:0: ok\nget: -\nspeed:9600: ok\nget: DTR,RTS,CTS\n",
     {}},
    {"speed_0_and_back_with_crtscts",
     {"speed:0", "get", "speed:9600,crtscts", "get"},
     "speed:0: ok\nget: -\nspeed:9600,crtscts: ok\nget: DTR,CTS\n",
     {}},
    // The virtual clock moves every clock a program may time its delays by.
    {"boottime_with_the_virtual_clock",
     {"clocks", "nanosleep:1000000", "clocks"},
     "clocks: noted\nnanosleep:1000000: ok\nclocks: together\n",
     {}},
};
INSTANTIATE_TEST_SUITE_P(Vport, VportLineCalls, testing::ValuesIn(line_calls), CaseName());

}  // namespace
}  // namespace mova::test::vport
