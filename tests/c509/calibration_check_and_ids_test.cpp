// Two facts of the PIC12C509 that a run must keep: only the low 4 bits of
// an ID word are the chip's (the verify compares those and no more), and the
// calibration-word check before a burn switches the lines off when it is
// done, so that Vpp is not left on while the user answers and the write
// stage enters programming mode from the lines off, as the chip requires.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "tests/c509/c509_blackbox.h"

namespace mova::test::c509 {
namespace {

std::string record(unsigned address, std::initializer_list<unsigned> bytes) {
  unsigned sum = static_cast<unsigned>(bytes.size()) + (address >> 8) + (address & 0xFF);
  char text[16];
  std::string line = ":";
  std::snprintf(text, sizeof text, "%02X%04X00", static_cast<unsigned>(bytes.size()), address);
  line += text;
  for (const unsigned b : bytes) {
    std::snprintf(text, sizeof text, "%02X", b);
    line += text;
    sum += b;
  }
  std::snprintf(text, sizeof text, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + text;
}

std::string file_with_ids(unsigned high_bits) {
  return record(0x0000, {0x0A, 0x0C, 0x0B, 0x0C}) +
         record(0x0800, {high_bits | 0x5, 0, high_bits | 0x6, 0, high_bits | 0x7, 0,
                         high_bits | 0x8, 0}) +
         record(0x1FFE, {0xEE, 0x0F}) + ":00000001FF\r\n";
}

// Burned with the upper bits A0H, verified against a file with F0H: the
// four bits the chip keeps agree.
TEST(Mova509IdWords, OnlyTheirLowFourBitsAreCompared) {
  ChipDir dir;
  dir.write("burn.hex", file_with_ids(0xA0));
  dir.write("check.hex", file_with_ids(0xF0));
  ASSERT_EQ(dir.run_on("pic12c509", {"burn"}, "1\n").status, 0);
  const RunResult r = dir.run_on("pic12c509", {"/v", "check"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with(
      "ＩＤデータヴェリファイチェック\n[ ID 00H ]\r[ ID 01H ]\r[ ID 02H ]\r[ ID 03H ]\r\n"
      "コンフィグヴェリファイチェック\n[ 0fffH ]\r\nプログラムデータヴェリファイ完了\n\n"))
      << r.out;
}

// The check reads one word: Vpp falls as soon as the read is done, not
// half a second later in the write stage's entry.
TEST(Mova509SocketCheck, SwitchesTheLinesOffWhenDone) {
  ChipDir dir;
  dir.write("prog.hex", file_with_ids(0));
  const RunResult r = dir.run_on("pic12c509", {"prog"}, "1\n", "", {{"MOVA_TRACE", "t.vcd"}});
  ASSERT_EQ(r.status, 0) << r.err;
  const Vcd trace = parse_vcd(dir.read("t.vcd"));
  int vpp_rises = 0;
  std::uint64_t last_line_change = 0;
  for (const VcdChange& change : trace.changes) {
    if (change.wire == "clock" || change.wire == "data") last_line_change = change.time;
    if (change.wire != "vpp") continue;
    if (change.value == '1') ++vpp_rises;
    // The second rise puts the chip in programming mode for the check; the
    // next change of Vpp ends the check.
    if (vpp_rises == 2 && change.value == '0') {
      EXPECT_LT(change.time - last_line_change, 1000u) << "Vpp stayed on after the check";
      return;
    }
  }
  FAIL() << "no end of the calibration-word check in the trace";
}

}  // namespace
}  // namespace mova::test::c509
