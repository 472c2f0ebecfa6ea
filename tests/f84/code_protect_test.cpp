// A file that turns code protection on: the writing run completes, a later
// verify cannot see through the protection, and the erase lifts it.
#include <gtest/gtest.h>

#include <string>

#include "tests/f84/f84_blackbox.h"

namespace mova::test::f84 {
namespace {

// What a verify of a protected chip says on stderr, with the
// configuration word it read.
std::string protected_note(const std::string& word) {
  return "movaf84: チップはコードプロテクトされています（コンフィグワード " + word +
         "）：プログラムメモリは 0 と読め、ファイルと比べられません\n";
}

TEST(F84CodeProtect, ProgramThenVerifyThenErase) {
  const Scenario scenarios[] = {
      {"cp_f84", "pic16f84", {"cp_on.hex", "small.hex"},
       {{{"cp_on"}, "1\n", 0},
        {{"/v", "cp_on"}, "", 1, "", protected_note("0x0001")},
        {{"/e"}, "1\n1\n", 0},
        {{"small"}, "1\n", 0}}},
      // Bits 13-4 only partly clear (0x3FE1) do not protect a 16F84: the
      // writing run verifies every area and /v sees the chip.
      {"cp_partly_clear", "pic16f84", {"cp_part.hex"},
       {{{"cp_part"}, "1\n", 0}, {{"/v", "cp_part"}, "", 0}}},
      // On the 16C84 bit 4 alone protects.
      {"cp_c84", "pic16c84", {"cp_on.hex"},
       {{{"/c", "cp_on"}, "1\n", 0},
        {{"/c", "/v", "cp_on"}, "", 1, "", protected_note("0x0001")}}},
  };
  for (const Scenario& scenario : scenarios) run_scenario(scenario);
}

// In 16C84 mode the decoded word follows bit 4, as the chip and the verify
// stage do: 0x3FE1 protects though bits 13-5 are set.
TEST(F84CodeProtect, C84DecodedWordFollowsBit4) {
  const Scenario scenarios[] = {
      {"c84_3fe1", "pic16c84", {"c84_3fe1.hex"}, {{{"/c", "c84_3fe1"}, "1\n", 0}}},
      {"c84_3fff", "pic16c84", {"c84_3fff.hex"}, {{{"/c", "c84_3fff"}, "1\n", 0}}},
      {"c84_000f", "pic16c84", {"c84_000f.hex"}, {{{"/c", "c84_000f"}, "1\n", 0}}},
  };
  for (const Scenario& scenario : scenarios) run_scenario(scenario);
}

}  // namespace
}  // namespace mova::test::f84
