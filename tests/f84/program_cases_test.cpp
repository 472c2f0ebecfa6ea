// Programming and verifying files that hold only some areas, or cells the
// chip cannot take, each on a chip that keeps its memory between the runs.
#include <gtest/gtest.h>

#include "tests/f84/f84_blackbox.h"

namespace mova::test::f84 {
namespace {

// Oscillator XT, power-up timer on, watchdog off, protection off; confirm;
// then 1 at the write prompt.
const std::string dialog_then_write = "1\n0\n0\n1\n1\n1\n";

TEST(F84ProgramCases, PartialImagesAndOddCells) {
  const Scenario scenarios[] = {
      // No dialog, no erase, no program or ID/configuration pass.
      {"data_only", "pic16f84", {"dataonly.hex"},
       {{{"dataonly"}, "1\n", 0}, {{"/v", "dataonly"}, "", 0}}},
      // The dialog only in the writing run; /v then has no ID/configuration verify.
      {"no_config", "pic16f84", {"noconfig.hex"},
       {{{"noconfig"}, dialog_then_write, 0}, {{"/v", "noconfig"}, "", 0}}},
      // With ID words but no configuration word, /v checks the IDs only.
      {"no_config_ids", "pic16f84", {"noconfid.hex"},
       {{{"noconfid"}, dialog_then_write, 0}, {{"/v", "noconfid"}, "", 0}}},
      // ID words and configuration word without program words: the
      // ID/configuration pass runs only after program words, so none is written.
      {"ids_config_only", "pic16f84", {"idcfg.hex"}, {{{"idcfg"}, "1\n", 0}}},
      // Bit 14 set: the low 14 bits are written, the write pass fails there.
      {"wide_program", "pic16f84", {"wideprog.hex"},
       {{{"wideprog"}, dialog_then_write, 1}}},
      // Bit 14 of the configuration word set: the chip keeps 14 bits, and the
      // word fails right after its write at 2007H.
      {"wide_config", "pic16f84", {"widecfg.hex"}, {{{"widecfg"}, "1\n", 1}}},
      // A high byte in a data cell fails right after its write.
      {"wide_data", "pic16f84", {"widedata.hex"}, {{{"widedata"}, "1\n", 1}}},
      // No first ID word: nothing programmed at 0x2000, the later IDs still are.
      {"id_gap", "pic16f84", {"id_gap.hex"},
       {{{"id_gap"}, "1\n", 0}, {{"/v", "id_gap"}, "", 0}}},
      // Cells for 0x2004-0x2006 in the file are never sent.
      {"reserved_cells", "pic16f84a", {"reserved.hex"},
       {{{"/a", "reserved"}, "1\n", 0}, {{"/a", "/v", "reserved"}, "", 0}}},
      // ID words compare on their low 4 bits only.
      {"id_high_bits", "pic16f84", {"idhigh.hex"},
       {{{"idhigh"}, "1\n", 0}, {{"/v", "idhigh"}, "", 0}}},
      // The 16C84's configuration word compares on 5 bits in both stages,
      // on 14 without /c.
      {"c84_five_bits", "pic16c84", {"c84wide.hex", "c84conf.hex"},
       {{{"/c", "c84wide"}, "1\n", 0},
        {{"/c", "/v", "c84conf"}, "", 0},
        {{"/v", "c84conf"}, "", 1}}},
  };
  for (const Scenario& scenario : scenarios) run_scenario(scenario);
}

TEST(F84ProgramCases, DeclinedWriteSendsNothing) {
  const Scenario scenario{"declined", "pic16f84", {"small.hex", "filled.hex"},
                          {{{"filled"}, "1\n", 0}, {{"small"}, "0\n", 1}, {{"small"}, "", 1}}};
  run_scenario(scenario);
}

}  // namespace
}  // namespace mova::test::f84
