// A file whose configuration word enables code protection: protection hides
// program memory from 0x040 up as soon as the word is programmed, so the
// verify after the burn checks only what stays readable.
#include <gtest/gtest.h>

#include "tests/c509/c509_blackbox.h"

namespace mova::test::c509 {
namespace {

TEST(Mova509CodeProtect, BurnCompletesAndALaterVerifyFindsTheHiddenWords) {
  ChipDir dir;
  dir.put("protected.hex", "prot.hex");
  const RunResult burn = dir.run_on("pic12c509", {"prot"}, "1\n");
  EXPECT_EQ(burn.out, transcript("protected_burn.txt"));
  EXPECT_EQ(burn.err, "");
  EXPECT_EQ(burn.status, 0);
  EXPECT_EQ(dir.read("chip.img"), expected_image("protected.img"));

  const RunResult verify = dir.run_on("pic12c509", {"/v", "prot"});
  EXPECT_EQ(verify.out, transcript("protected_verify.txt"));
  EXPECT_EQ(verify.status, 1);
}

}  // namespace
}  // namespace mova::test::c509
