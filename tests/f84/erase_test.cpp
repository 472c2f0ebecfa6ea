// The two halves of the erase, each confirmed on its own, and the blank
// checks that follow them.
#include <gtest/gtest.h>

#include "tests/f84/f84_blackbox.h"
#include "tests/support/socket_notes.h"

namespace mova::test::f84 {
namespace {

TEST(F84Erase, EachHalfAlone) {
  const Scenario scenarios[] = {
      // The erase sequence clears the data EEPROM to 0xFF as well. Every
      // word the checks read is erased, as on an empty socket.
      {"erase_program_half", "pic16f84", {"small.hex"},
       {{{"small"}, "1\n", 0}, {{"/e"}, "1\n0\n", 1, "", all_erased_note("movaf84")}}},
      // Nothing sent before the data erase, which writes 0x00 into every byte.
      {"erase_data_half", "pic16f84", {"small.hex"},
       {{{"small"}, "1\n", 0}, {{"/e"}, "0\n1\n", 1}}},
      {"erase_declined", "pic16f84", {"small.hex"},
       {{{"small"}, "1\n", 0}, {{"/e"}, "0\nx\n", 1}}},
  };
  for (const Scenario& scenario : scenarios) run_scenario(scenario);
}

// The data erase uses 0x18 in /a and the first half keeps command 8. The
// plain 16F84, which lacks 0x18, answers with no device ID: nothing is erased.
TEST(F84Erase, F84aModeDataErase) {
  const Scenario scenarios[] = {
      {"erase_f84a", "pic16f84a", {"small.hex"},
       {{{"/a", "small"}, "1\n", 0}, {{"/a", "/e"}, "1\n1\n", 0}}},
      {"erase_f84a_on_f84", "pic16f84", {"small.hex"},
       {{{"small"}, "1\n", 0},
        {{"/a", "/e"}, "1\n1\n", 1, "", no_device_id_note}}},
  };
  for (const Scenario& scenario : scenarios) run_scenario(scenario);
}

// A cell that keeps its programmed value through the erase.
TEST(F84Erase, CellThatWillNotErase) {
  const Scenario scenarios[] = {
      {"erase_stuck_program", "pic16f84", {"small.hex"},
       {{{"small"}, "1\n", 0}, {{"/e"}, "1\n1\n", 1, "fail=0x0005"}}},
      {"erase_stuck_id", "pic16f84", {"small.hex"},
       {{{"small"}, "1\n", 0}, {{"/e"}, "1\n1\n", 1, "fail=0x2001"}}},
      // A stuck ID word of 0x000F: the check compares 8 bits, not 4.
      {"erase_stuck_id_0f", "pic16f84", {"id0f.hex"},
       {{{"id0f"}, "1\n", 0}, {{"/e"}, "1\n1\n", 1, "fail=0x2000"}}},
      {"erase_stuck_config", "pic16c84", {"small.hex"},
       {{{"/c", "small"}, "1\n", 0}, {{"/c", "/e"}, "1\n1\n", 1, "fail=0x2007"}}},
      // A data byte fails right after its zero is written.
      {"erase_stuck_data", "pic16f84", {"small.hex"},
       {{{"small"}, "1\n", 0}, {{"/e"}, "0\n1\n", 1, "fail=0x2101"}}},
  };
  for (const Scenario& scenario : scenarios) run_scenario(scenario);
}

}  // namespace
}  // namespace mova::test::f84
