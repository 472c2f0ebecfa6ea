// The configuration word asked for when the file has none, and the word the
// chip then holds.
#include <gtest/gtest.h>

#include "tests/c509/c509_blackbox.h"

namespace mova::test::c509 {
namespace {

struct DialogCase {
  std::string name;
  std::string answers;   // the four answers, the confirmation and the write prompt
  std::string transcript;
  std::string image;  // the chip afterwards
  int status;
};

TEST(Mova509ConfigDialog, AnswersComposeTheWord) {
  const DialogCase cases[] = {
      // INTRC, /MCLR internal, watchdog on, protection off: 0xFEE.
      {"fee", "2\n0\n1\n1\n1\n1\n", "dialog_fee.txt", "dialog_fee.img", 0},
      // All 0: LP, /MCLR internal, watchdog off, protected: 0xFE0.
      {"fe0", "0\n0\n0\n0\n1\n1\n", "dialog_fe0.txt", "dialog_fe0.img", 0},
      // All on: 0xFFF, the unprogrammed word.
      {"fff", "3\n1\n1\n1\n1\n1\n", "dialog_fff.txt", "dialog_fff.img", 0},
      // A /MCLR answer of 2 asks all four again; so does a word that is not
      // a number, and so does 0 at the confirmation.
      {"mclr2", "2\n2\n1\n1\n2\n0\n1\nx\n2\n0\n1\n1\n0\n2\n0\n1\n1\n1\n1\n", "dialog_retry.txt", "dialog_fee.img", 0},
      // The end of input declines at once: nothing is written.
      {"eof", "2\n0\n", "dialog_eof.txt", "new509.img", 1},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChipDir dir;
    dir.put("noconfig.hex", "prog.hex");
    const RunResult result = dir.run_on("pic12c509", {"prog"}, c.answers);
    EXPECT_EQ(result.out, transcript(c.transcript));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(dir.read("chip.img"), expected_image(c.image));
  }
}

}  // namespace
}  // namespace mova::test::c509
