// What mova509 tells of the socket before it reads or burns anything: the
// calibration word at the mode's last program address. An empty socket, a
// PIC12C508 read in 509 mode and a windowed part whose calibration was
// erased all read 0xFFF there, and a PIC12C509 read with /8 too; a burn
// then asks before the write prompt, and stops unless told 1. Whole stdout, stderr, status and
// the chip, cell by cell, where the run must leave it as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/c509/c509_blackbox.h"
#include "tests/support/case_name.h"
#include "tests/support/socket_notes.h"

namespace mova::test::c509 {
namespace {

struct SocketCase {
  const char* name;  // also the transcript under transcripts/socket/
  std::string chip;  // simulator model, or "none"
  std::string keys;  // further simulator keys
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string err;
  // The chip's image must be the same before and after the run: nothing
  // burned. A first run of /d (which writes nothing) makes the image.
  bool chip_unchanged = false;
  std::string preset_image = "";  // an image under images/ in the socket first
};

using test::PrintTo;

class SocketCheck : public testing::TestWithParam<SocketCase> {};

TEST_P(SocketCheck, WholeRun) {
  const SocketCase& c = GetParam();
  ChipDir dir;
  dir.put("prog509.hex", "prog.hex");
  dir.put("prog508.hex", "prog8.hex");
  if (!c.preset_image.empty()) dir.write("chip.img", expected_image(c.preset_image));
  std::string before;
  if (c.chip_unchanged) {
    std::vector<std::string> show = {"/d"};
    for (const std::string& arg : c.args) {
      if (arg == "/8") show.insert(show.begin(), arg);
    }
    dir.run_on(c.chip, show, "", c.keys);
    before = dir.read("chip.img");
  }
  const RunResult r = dir.run_on(c.chip, c.args, c.input, c.keys);
  expect_file(Program::mova509, r.out, std::string("transcripts/socket/") + c.name + ".txt");
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  if (c.chip_unchanged) {
    EXPECT_EQ(dir.read("chip.img"), before);
  }
  if (!c.preset_image.empty()) {
    EXPECT_EQ(dir.read("chip.img"), expected_image(c.preset_image));
  }
}

const std::string erased = calibration_erased_note();
const std::string all_erased = all_erased_note("mova509");

const SocketCase socket_cases[] = {
    // No chip: every operation says so first; a burn asks before its
    // prompt, and /c (a calibration value) is no answer to that question.
    {"empty_burn", "none", "", {"prog"}, "0\n", 1, erased + burn_stopped_note()},
    {"empty_burn_with_c", "none", "", {"/cC40", "prog"}, "1\n1\n", 1, erased + all_erased},
    {"empty_burn_with_c_declined", "none", "", {"/cC40", "prog"}, "\n", 1,
     erased + burn_stopped_note()},
    {"empty_verify", "none", "", {"/v", "prog"}, "", 1, erased + all_erased},
    {"empty_read", "none", "", {"/r", "out"}, "", 0, erased + all_erased},
    {"empty_blank_check", "none", "", {"/e"}, "", 0, erased + all_erased},
    {"empty_show_cal", "none", "", {"/d"}, "", 0, erased},
    // A 12C508 without /8: its calibration sits at 0x1FF, not 0x3FF. The
    // burn asks, stops, and the chip keeps every cell, /c or not; told to go
    // on, it fails where the 508 has no word.
    {"c508_burn", "pic12c508", "", {"prog"}, "0\n", 1, erased + burn_stopped_note(), true},
    {"c508_burn_with_c", "pic12c508", "", {"/cC40", "prog"}, "0\n", 1,
     erased + burn_stopped_note(), true},
    {"c508_burn_confirmed", "pic12c508", "", {"/cC40", "prog"}, "1\n1\n", 1, erased},
    // A 12C509 with /8: its 0x1FF is an erased program word, and the lines
    // name that, not a 508.
    {"c509_with_8_burn", "pic12c509", "", {"/8", "/cC40", "prog8"}, "0\n", 1,
     calibration_erased_note(c508_mode) + burn_stopped_note(c508_mode), true},
    {"c509_with_8_show_cal", "pic12c509", "", {"/8", "/d"}, "", 0,
     calibration_erased_note(c508_mode), true},
    {"c508_show_cal", "pic12c508", "", {"/d"}, "", 0, erased, true},
    {"c508_with_8", "pic12c508", "", {"/8", "/d"}, "", 0, "", true},
    // A windowed part whose calibration was erased with the rest of it: the
    // read-out holds nothing but erased words.
    {"windowed_read", "pic12c509", "osccal=0xFFF", {"/r", "out"}, "", 0, erased + all_erased},
    // Code protection hides the calibration word as 0: a chip of this size,
    // and nothing is said.
    {"protected_show_cal", "pic12c509", "", {"/d"}, "", 0, "", true, "protected.img"},
    {"protected_read", "pic12c509", "", {"/r", "out"}, "", 0, "", true, "protected.img"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SocketCheck, testing::ValuesIn(socket_cases), CaseName());

}  // namespace
}  // namespace mova::test::c509
