// The erase check of /e and the calibration display of /d, on new chips and
// on chips with one area programmed.
#include <gtest/gtest.h>

#include "tests/c509/c509_blackbox.h"

namespace mova::test::c509 {
namespace {

TEST(Mova509BlankCheck, NewChipsShowTheirCalibrationValue) {
  struct Case {
    std::vector<std::string> args;
    std::string chip;
    std::string expected;
  };
  const Case cases[] = {
      {{"/e"}, "pic12c509", "blank509.txt"},
      {{"/8", "/e"}, "pic12c508", "blank508.txt"},
      {{"/d"}, "pic12c509", "show_cal.txt"},
      {{"/d", "/8"}, "pic12c508", "show_cal.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected + " " + c.chip);
    ChipDir dir;
    const RunResult result = dir.run_on(c.chip, c.args, "", "osccal=0xC25");
    EXPECT_EQ(result.out, transcript(c.expected));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

// Each chip is made by programming one area through mova509 itself; the
// check then stops at the first word that is not blank.
TEST(Mova509BlankCheck, StopsAtTheFirstProgrammedArea) {
  struct Case {
    std::string fixture;
    std::string expected;
  };
  const Case cases[] = {
      {"config.hex", "blank_config.txt"},
      {"word.hex", "blank_word.txt"},
      {"id.hex", "blank_id.txt"},
      // Only the /MCLR bit programmed: the configuration word compares 5 bits.
      {"mclr.hex", "blank_mclr.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    ChipDir dir;
    dir.put(c.fixture, "part.hex");
    ASSERT_EQ(dir.run_on("pic12c509", {"part"}, "1\n").status, 0);
    const RunResult result = dir.run_on("pic12c509", {"/e"});
    EXPECT_EQ(result.out, transcript(c.expected));
    EXPECT_EQ(result.status, 1);
  }
}

}  // namespace
}  // namespace mova::test::c509
