// Failures and their exact reports: cells that will not take a write, a chip
// that differs from the file, an empty socket, a mode the chip lacks.
#include <gtest/gtest.h>

#include "tests/f84/f84_blackbox.h"
#include "tests/support/socket_notes.h"

namespace mova::test::f84 {
namespace {

TEST(F84Failures, CellThatWillNotTakeItsWrite) {
  // fail= keeps one cell of the simulated chip at what it held.
  const Scenario scenarios[] = {
      {"fail_program", "pic16f84", {"small.hex"}, {{{"small"}, "1\n", 1, "fail=0x0005"}}},
      // The data pass stops the run: ID words and configuration stay erased.
      {"fail_data", "pic16f84", {"small.hex"}, {{{"small"}, "1\n", 1, "fail=0x2102"}}},
      {"fail_id", "pic16f84", {"small.hex"}, {{{"small"}, "1\n", 1, "fail=0x2001"}}},
      {"fail_config", "pic16f84", {"small.hex"}, {{{"small"}, "1\n", 1, "fail=0x2007"}}},
  };
  for (const Scenario& scenario : scenarios) run_scenario(scenario);
}

TEST(F84Failures, ChipDiffersFromFile) {
  const Scenario scenarios[] = {
      {"changed_chip", "pic16f84", {"small.hex", "other.hex"},
       {{{"small"}, "1\n", 0}, {{"/v", "other"}, "", 1}}},
      // Where the file has no word the chip must read erased.
      {"empty_cells", "pic16f84", {"small.hex", "filled.hex"},
       {{{"filled"}, "1\n", 0}, {{"/v", "small"}, "", 1}}},
  };
  for (const Scenario& scenario : scenarios) run_scenario(scenario);
}

// Every word read is erased, first of all the one the write reads back.
TEST(F84Failures, EmptySocket) {
  const std::string erased = all_erased_note("movaf84");
  const Scenario scenarios[] = {
      {"empty_socket", "none", {"small.hex"},
       {{{"small"}, "1\n", 1, "", erased},
        {{"/v", "small"}, "", 1, "", erased},
        {{"/e"}, "1\n1\n", 1, "", erased}}},
  };
  for (const Scenario& scenario : scenarios) run_scenario(scenario);
}

// The plain 16F84 has no Begin Programming Only Cycle, which /a writes
// with, and no device ID: /a stops before the write prompt, whatever the
// file holds, and the chip keeps what the first run wrote.
TEST(F84Failures, F84aModeOnPlainF84) {
  const Scenario scenario{"f84a_on_f84",
                          "pic16f84",
                          {"small.hex", "dataonly.hex", "idsonly.hex"},
                          {{{"small"}, "1\n", 0},
                           {{"/a", "small"}, "1\n", 1, "", no_device_id_note},
                           {{"/a", "dataonly"}, "1\n", 1, "", no_device_id_note},
                           {{"/a", "idsonly"}, "1\n", 1, "", no_device_id_note}}};
  run_scenario(scenario);
}

}  // namespace
}  // namespace mova::test::f84
