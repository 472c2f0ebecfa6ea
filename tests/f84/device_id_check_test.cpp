// What movaf84 tells of the socket before it reads, erases or writes
// anything: the device ID at 0x2006. In /a only a PIC16F84A's ID lets the
// run go on; without /a a PIC16F84A is told of the faster mode. Whole
// stdout, stderr and status, the chip cell by cell where the run must leave
// it as it was, and no read-out file left by a run that stopped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/f84/f84_blackbox.h"
#include "tests/support/case_name.h"
#include "tests/support/socket_notes.h"

namespace mova::test::f84 {
namespace {

struct DeviceIdCase {
  const char* name;  // also the transcript under transcripts/device_id/
  std::string chip;  // simulator model, or "none"
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string err;
  // The chip is programmed with small.hex first, and must come out of this
  // run as it went in.
  bool chip_unchanged = false;
  // The run leaves out.hex, the read-out file it was asked for.
  bool leaves_read_out = false;
};

using test::PrintTo;

class DeviceIdCheck : public testing::TestWithParam<DeviceIdCase> {};

TEST_P(DeviceIdCheck, WholeRun) {
  const DeviceIdCase& c = GetParam();
  ChipDir dir({"small.hex"});
  std::string before;
  if (c.chip_unchanged) {
    ASSERT_EQ(dir.run_on(c.chip, {"small"}, "1\n").status, 0);
    before = dir.read("chip.hex");
  }
  const RunResult r = dir.run_on(c.chip, c.args, c.input);
  expect_file(r.out, std::string("transcripts/device_id/") + c.name + ".txt");
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  if (c.chip_unchanged) {
    EXPECT_EQ(dir.read("chip.hex"), before);
  }
  EXPECT_EQ(dir.exists("out.hex"), c.leaves_read_out);
}

const std::string erased = all_erased_note("movaf84");

const DeviceIdCase device_id_cases[] = {
    // /a with no chip, or with a chip that has no ID: nothing at all is done,
    // and a read-out leaves no file behind.
    {"empty_a_write", "none", {"/a", "small"}, "1\n", 1, no_device_id_note},
    {"empty_a_read", "none", {"/a", "/r", "out"}, "", 1, no_device_id_note},
    {"empty_a_erase", "none", {"/a", "/e"}, "1\n1\n", 1, no_device_id_note},
    {"f84_a_write", "pic16f84", {"/a", "small"}, "1\n", 1, no_device_id_note, true},
    {"f84_a_verify", "pic16f84", {"/a", "/v", "small"}, "", 1, no_device_id_note, true},
    {"f84_a_read", "pic16f84", {"/a", "/r", "out"}, "", 1, no_device_id_note, true},
    {"f84_a_erase", "pic16f84", {"/a", "/e"}, "1\n1\n", 1, no_device_id_note, true},
    {"c84_a_write", "pic16c84", {"/a", "small"}, "1\n", 1, no_device_id_note, true},
    // A PIC16F84A in the modes without /a: told, and the run goes on as ever.
    {"f84a_plain_write", "pic16f84a", {"small"}, "1\n", 0, f84a_without_a_note()},
    {"f84a_c_verify", "pic16f84a", {"/c", "/v", "small"}, "", 1,
     f84a_without_a_note() + erased},
    // The right chip for the mode: nothing on stderr.
    {"f84a_a_write", "pic16f84a", {"/a", "small"}, "1\n", 0, ""},
    {"f84_plain_write", "pic16f84", {"small"}, "1\n", 0, ""},
    // A blank chip reads as an empty socket does; the read-out is made all
    // the same.
    {"blank_read", "pic16f84", {"/r", "out"}, "", 0, erased, false, true},
    {"empty_read", "none", {"/r", "out"}, "", 0, erased, false, true},
    {"f84a_a_blank_read", "pic16f84a", {"/a", "/r", "out"}, "", 0, erased, false, true},
    // A chip whose erase differs from the mode's stops every operation
    // before anything is written, named with the option that chooses it.
    {"f628a_plain_write", "pic16f628a", {"small"}, "1\n", 1,
     other_chip_note("PIC16F628A", "0x1063", "/p16f628a")},
    {"f628a_a_erase", "pic16f628a", {"/a", "/e"}, "1\n1\n", 1,
     other_chip_note("PIC16F628A", "0x1063", "/p16f628a")},
    {"f84a_p628a_write", "pic16f84a", {"/p16f628a", "small"}, "1\n", 1,
     other_chip_note("PIC16F84A", "0x0562", "/a"), true},
    {"f648a_p628a_read", "pic16f648a", {"/p16f628a", "/r", "out"}, "", 1,
     other_chip_note("PIC16F648A", "0x1103", "/p16f648a")},
    {"empty_p628a_write", "none", {"/p16f628a", "small"}, "1\n", 1,
     "movaf84: /p16f628a：デバイスＩＤが読めません（0x3FFF）：ソケットが空か、ＩＤのないチップです"
     "（PIC16F84 と PIC16C84 にはＩＤがなく、/p16f628a なしのモードで書き込みます）。"
     "何もせずに終了します\n"},
    {"f628a_p628a_write", "pic16f628a", {"/PPIC16F628A", "small"}, "1\n", 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, DeviceIdCheck, testing::ValuesIn(device_id_cases), CaseName());

}  // namespace
}  // namespace mova::test::f84
