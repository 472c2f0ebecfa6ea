// The programming pulses per word: as many as the chip needs, never more
// than eight, and none after the word reads back right.
#include <gtest/gtest.h>

#include "tests/c509/c509_blackbox.h"
#include "tests/support/socket_notes.h"

namespace mova::test::c509 {
namespace {

// prog509.hex holds 8 program words and 4 ID words, each stored as the
// chip holds it, and the configuration word 0xFEE.
constexpr int words_in_file = 8 + 4;

// Every try loads the word as the file gives it, so a word that needs N
// pulses gets N and ends as the file says, the configuration word's unused
// bits included.
TEST(Mova509PulseLoop, EachWordGetsThePulsesItNeedsAndNoMore) {
  const std::string programmed = expected_image("programmed509.img");
  for (const int pulses : {1, 3}) {
    SCOPED_TRACE(pulses);
    ChipDir dir;
    dir.put("prog509.hex", "prog.hex");
    const RunResult result =
        dir.run_on("pic12c509", {"prog"}, "1\n", "pulses=" + std::to_string(pulses),
                   {{"MOVA_TRACE", "t.vcd"}});
    EXPECT_EQ(result.out, transcript("program509.txt"));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(dir.read("chip.img") == programmed);
    EXPECT_EQ(count_pulses(parse_vcd(dir.read("t.vcd"))), (words_in_file + 1) * pulses);
  }
}

TEST(Mova509PulseLoop, AWordThatNeedsNinePulsesFailsAfterEight) {
  ChipDir dir;
  dir.put("prog509.hex", "prog.hex");
  const RunResult result =
      dir.run_on("pic12c509", {"prog"}, "1\n", "pulses=9", {{"MOVA_TRACE", "t.vcd"}});
  EXPECT_EQ(result.out, transcript("pulses9.txt"));
  // The word never took: every read gave the erased word.
  EXPECT_EQ(result.err, all_erased_note("mova509"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(count_pulses(parse_vcd(dir.read("t.vcd"))), 8);
}

}  // namespace
}  // namespace mova::test::c509
