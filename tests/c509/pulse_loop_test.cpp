// The programming pulses per word: as many as the chip needs, never more
// than eight, and none after the word reads back right.
#include <gtest/gtest.h>

#include "tests/c509/c509_blackbox.h"

namespace mova::test::c509 {
namespace {

// prog509.hex holds 8 program words and 4 ID words, each stored as the
// chip holds it, and the configuration word 0xFEE.
constexpr int words_in_file = 8 + 4;

// Every try after the first loads only the compared bits, so a configuration
// word that needs more than one pulse takes its first pulse with 0xFEE and
// the rest with 0x00E: to the chip that is a new value, which needs its own
// pulses, and the unused bits 11-5 end up programmed.
TEST(Mova509PulseLoop, EachWordGetsThePulsesItNeedsAndNoMore) {
  struct Case {
    int pulses;
    int config_pulses;
    std::string config_record;  // the chip's configuration word afterwards
  };
  const Case cases[] = {{1, 1, ":021FFE00EE0FE4\r\n"}, {3, 1 + 3, ":021FFE000E00D3\r\n"}};
  const std::string programmed = expected_image("programmed509.img");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pulses);
    C509Scratch dir;
    dir.put("prog509.hex", "prog.hex");
    const RunResult result = dir.run509(
        {"prog"}, chip_port("pic12c509", ",pulses=" + std::to_string(c.pulses)), "1\n",
        {{"MOVA_TRACE", "t.vcd"}});
    EXPECT_EQ(result.out, transcript("program509.txt"));
    EXPECT_EQ(result.status, 0);
    std::string expected = programmed;
    expected.replace(expected.find(":021FFE00"), c.config_record.size(), c.config_record);
    EXPECT_TRUE(dir.read("chip.img") == expected);
    EXPECT_EQ(count_pulses(parse_vcd(dir.read("t.vcd"))), words_in_file * c.pulses + c.config_pulses);
  }
}

TEST(Mova509PulseLoop, AWordThatNeedsNinePulsesFailsAfterEight) {
  C509Scratch dir;
  dir.put("prog509.hex", "prog.hex");
  const RunResult result =
      dir.run509({"prog"}, chip_port("pic12c509", ",pulses=9"), "1\n", {{"MOVA_TRACE", "t.vcd"}});
  EXPECT_EQ(result.out, transcript("pulses9.txt"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(count_pulses(parse_vcd(dir.read("t.vcd"))), 8);
}

}  // namespace
}  // namespace mova::test::c509
