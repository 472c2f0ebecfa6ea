// MOVA_PORT=sim:... as the programs start it: the keys, strict runs, and
// the statistics line.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/frames.h"
#include "core/run_stop.h"
#include "sim/chip_models.h"
#include "tests/app/backend_bench.h"
#include "tests/support/blackbox.h"
#include "tests/support/case_name.h"
#include "tests/support/vcd.h"

namespace mova::test {
namespace {

using test::PrintTo;

// One row of the table below: the text after "sim:" and the outcome expected of it. Both members
// are bare pointers, so their targets must outlive the tests; string literals do, and so does
// chip_list, which lives at namespace scope for that reason.
struct KeyCase {
  const char* keys;
  // Holds the tail of the error message with its own leading ": " or space, because the test
  // appends it directly to the port text. The repeated-key message, for one, starts with a space
  // and no colon.
  const char* why;  // nullptr: accepted
};

// GoogleTest finds this overload by argument-dependent lookup and shows a failing row as its port
// text instead of the raw bytes of two pointers.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << "sim:" << c.keys; }

// The keys as a test name: letters and digits kept, every other byte "_".
std::string key_case_name(const ::testing::TestParamInfo<KeyCase>& info) {
  // For example "chip=pic16f84,fail=0x400" becomes "chip_pic16f84_fail_0x400". GoogleTest needs
  // unique names within a suite, so two rows must not differ only in which punctuation they use.
  std::string name = info.param.keys;
  // The row with no keys would otherwise give an empty name, which GoogleTest does not accept.
  if (name.empty()) return "no_keys";
  for (char& c : name) {
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class SimKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SimKeys, AreCheckedBeforeAnyLineIsTouched) {
  const std::string text = std::string("sim:") + GetParam().keys;
  BackendBench port(text);
  if (GetParam().why == nullptr) {
    EXPECT_TRUE(port.backend) << port.error;
  } else {
    EXPECT_FALSE(port.backend);
    // The whole message is compared, including the port text repeated as it was given: the keys
    // "chip" must yield "MOVA_PORT=sim:chip" followed by chip_list.
    EXPECT_EQ(port.error, "MOVA_PORT=" + text + GetParam().why);
  }
}

// The models as the simulator's table lists them.
const std::string chip_list = ": chip= takes one of: " + sim::chip_model_list() + ", none";
// The 12-bit models, or those of them that are EPROM, written with pulses.
std::string twelve_bit_models(bool eprom_only = false) {
  std::string list;
  for (const sim::Pic12Model& model : sim::pic12_model_rows()) {
    if (eprom_only && model.write != sim::Pic12Write::eprom_pulses) continue;
    list += (list.empty() ? "" : ", ") + std::string(model.name);
  }
  return list;
}
const std::string osccal_refused =
    ": osccal= is for the 12-bit models (" + twelve_bit_models() + "), not the pic16f84";
const std::string pulses_refused =
    ": pulses= is for the 12-bit EPROM models (" + twelve_bit_models(true) + "), not the pic16c84";
const std::string flash_pulses_refused = ": pulses= is for the 12-bit EPROM models (" +
                                         twelve_bit_models(true) + "), not the pic12f509";

INSTANTIATE_TEST_SUITE_P(
    Sim, SimKeys,
    ::testing::Values(
        KeyCase{"chip=none", nullptr}, KeyCase{"chip=pic16f84", nullptr},
        KeyCase{"chip=pic16f84a", nullptr}, KeyCase{"chip=pic16c84", nullptr},
        KeyCase{"chip=pic12c508", nullptr}, KeyCase{"chip=pic12c509", nullptr},
        KeyCase{"chip=pic12c509,osccal=0xc7f,pulses=100,fail=0x3FF,realtime,strict,stats", nullptr},
        KeyCase{"chip=pic16f84,fail=0x2100", nullptr},
        KeyCase{"chip=pic16f84,fail=0x213F", nullptr},
        KeyCase{"chip=pic16f84a,fail=0x2007", nullptr},
        KeyCase{"chip=pic12c508,fail=0x0FFF", nullptr},
        KeyCase{"chip=pic12c508,fail=0x203", nullptr},
        KeyCase{"", ": the simulator needs chip=MODEL (or chip=none for an empty socket)"},
        KeyCase{"strict", ": the simulator needs chip=MODEL (or chip=none for an empty socket)"},
        KeyCase{"chip", chip_list.c_str()}, KeyCase{"chip=pic16f877", chip_list.c_str()},
        KeyCase{"chip=PIC16F84", chip_list.c_str()},
        KeyCase{"chip=pic16f84,chip=pic16f84", " repeats the key 'chip'"},
        KeyCase{"chip=pic16f84,speed=2", ": unknown key 'speed' for the simulator"},
        KeyCase{"chip=pic16f84,strict=1", ": strict is a flag and takes no value"},
        KeyCase{"chip=pic16f84,stats=yes", ": stats is a flag and takes no value"},
        KeyCase{"chip=pic16f84,realtime=", ": realtime is a flag and takes no value"},
        KeyCase{"chip=pic16f84,image", ": image= takes the name of the file that keeps the chip"},
        KeyCase{"chip=pic16f84,image=", ": image= takes the name of the file that keeps the chip"},
        KeyCase{"chip=pic16f84,osccal=0xC40", osccal_refused.c_str()},
        KeyCase{"chip=pic16c84,pulses=2", pulses_refused.c_str()},
        KeyCase{"chip=pic12f509,pulses=2", flash_pulses_refused.c_str()},
        KeyCase{"chip=pic12c509,osccal=C40",
                ": osccal= takes a 12-bit word written 0xNNN, as osccal=0xC40"},
        KeyCase{"chip=pic12c509,osccal=0x1000",
                ": osccal= takes a 12-bit word written 0xNNN, as osccal=0xC40"},
        KeyCase{"chip=pic12c509,osccal=0x",
                ": osccal= takes a 12-bit word written 0xNNN, as osccal=0xC40"},
        KeyCase{"chip=pic12c509,pulses=0", ": pulses= takes a number from 1 to 100"},
        KeyCase{"chip=pic12c509,pulses=101", ": pulses= takes a number from 1 to 100"},
        KeyCase{"chip=pic12c509,pulses=+8", ": pulses= takes a number from 1 to 100"},
        KeyCase{"chip=pic12c509,pulses", ": pulses= takes a number from 1 to 100"},
        KeyCase{"chip=pic16f84,fail=16",
                ": fail= takes a chip word address written 0xADDR, as fail=0x0010"},
        KeyCase{"chip=pic16f84,fail=0x10000",
                ": fail= takes a chip word address written 0xADDR, as fail=0x0010"},
        KeyCase{"chip=pic16f84,fail=0x400", ": fail=0x0400 is not a memory cell of the pic16f84"},
        KeyCase{"chip=pic16f84,fail=0x2004", ": fail=0x2004 is not a memory cell of the pic16f84"},
        KeyCase{"chip=pic16f84,fail=0x2140", ": fail=0x2140 is not a memory cell of the pic16f84"},
        KeyCase{"chip=pic12c508,fail=0x204", ": fail=0x0204 is not a memory cell of the pic12c508"},
        KeyCase{"chip=none,image=x.hex", ": image= needs a chip in the socket, not chip=none"},
        KeyCase{"chip=none,osccal=0xC40", ": osccal= needs a chip in the socket, not chip=none"},
        KeyCase{"chip=none,pulses=2", ": pulses= needs a chip in the socket, not chip=none"},
        KeyCase{"chip=none,fail=0x10", ": fail= needs a chip in the socket, not chip=none"}),
    key_case_name);

TEST(Sim, StrictEndsTheRunAtTheFirstViolationWithTheTraceComplete) {
  Scratch dir;
  const std::string trace = dir.file("t.vcd").string();
  StderrCapture err;
  BackendBench port("sim:chip=pic16f84,strict", trace.c_str());
  ASSERT_TRUE(port.backend) << port.error;
  // Vpp rises at 0 us and a single delay iteration moves the simulated time to 1 us, so the next
  // clock edge comes well inside the 5 us hold time.
  raise_lines(port.hw, port.hw.line_record.vpp_mask);
  port.hw.io.delay_iteration();
  int status = 0;
  try {
    clock_one(port.hw);  // 1 us after Vpp rose
    FAIL() << "the run went on";
  } catch (const RunStop& stop) {
    // The violation arrives as a RunStop exception thrown out of clock_one, and it carries the
    // exit status the program would end with.
    status = stop.exit_status;
  }
  // The program's entry switches the lines off and closes the port.
  lines_off(port.hw);
  port.close();
  EXPECT_EQ(status, 4);
  // This is all of stderr, so switching the lines off after the stop must not add a second
  // message.
  EXPECT_EQ(err.text(),
            "sim: protocol violation at 1 us: clock edge 1 us after Vpp rose (hold time 5 us)\n");
  const Vcd vcd = parse_vcd(dir.read("t.vcd"));
  EXPECT_EQ(vcd.count("clock", '1'), 1) << "the edge that broke the rule is in the trace";
  // The zeros show that the switch-off after the exception also reached the trace. The x of
  // data_in is VCD's unknown value.
  EXPECT_EQ(
      vcd.final_values(),
      (std::map<std::string, char>{{"clock", '0'}, {"data", '0'}, {"vpp", '0'}, {"data_in", 'x'}}));
}

TEST(Sim, WithoutStrictViolationsAreToldAndTheRunGoesOn) {
  StderrCapture err;
  BackendBench port("sim:chip=pic12c509,stats", nullptr, FrameGap::fifteen_unit_delays);
  ASSERT_TRUE(port.backend) << port.error;
  // Both lines go up in one call, so DATA is already high when Vpp rises. That earns a note rather
  // than a stop, and the chip stays out of programming mode.
  raise_lines(port.hw, static_cast<std::uint8_t>(port.hw.line_record.vpp_mask |
                                                 port.hw.line_record.data_mask));
  lines_off(port.hw);
  // Entry starts again from lines that are all off, and this time it must succeed, or the read
  // below would not be answered by the chip.
  enter_program_mode(port.hw);
  increment_address(port.hw);
  // 0xFFF is twelve one bits, the content of an erased 12-bit word; no image or earlier
  // programming has changed this chip.
  EXPECT_EQ(read_word(port.hw, 4), 0xFFFu);
  lines_off(port.hw);
  port.close();
  // Just one note is expected, so the second entry passes without complaint. The total sums the
  // delays requested by the calls above, so changing a wait in any of them changes 522250.
  EXPECT_EQ(
      err.text(),
      "sim: note at 0 us: Vpp rose with DATA high; programming mode not entered\n"
      "sim: delays requested 522250 us\n");
}

// Here the real program runs from start to end, so its own handling must turn the violation into
// status 4 and switch the lines off, which the test above did by hand.
TEST(Sim, StrictTimerTestRunWithAChipEndsWithStatusFour) {
  Scratch dir;
  dir.write("mova.ini", "100\r\n");
  const RunResult r = dir.run(
      movaf84({"/t"}, {{"MOVA_PORT", "sim:chip=pic16f84,strict"}, {"MOVA_TRACE", "t.vcd"}}, "1\n"));
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err,
            "sim: protocol violation at 60 us: clock edge 0 us after Vpp rose (hold time 5 us)\n");
  // The trace is read after the process has ended. Using at() makes the test fail with an
  // exception if a wire is absent from the trace, instead of passing over it.
  const auto last = parse_vcd(dir.read("t.vcd")).final_values();
  EXPECT_EQ(last.at("vpp"), '0');
  EXPECT_EQ(last.at("clock"), '0');
}

}  // namespace
}  // namespace mova::test
