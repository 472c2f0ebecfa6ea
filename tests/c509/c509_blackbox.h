// What mova509's black-box tests share: a scratch directory with mova.ini,
// the simulated programmer with a chip in its socket, the expected files.
#pragma once

#include <string>
#include <vector>

#include "tests/support/program_dir.h"
#include "tests/support/transcripts.h"
#include "tests/support/vcd.h"

namespace mova::test::c509 {

inline std::string transcript(const std::string& name) {
  return expected_file(Program::mova509, "transcripts/" + name);
}
inline std::string expected_image(const std::string& name) {
  return expected_file(Program::mova509, "images/" + name);
}

inline std::string banner() { return c509_banner; }

// A scratch directory for mova509 holding mova.ini; a simulated chip keeps
// its memory in chip.img here.
class ChipDir : public ProgramDir {
 public:
  explicit ChipDir(const std::vector<std::string>& fixtures = {})
      : ProgramDir(Program::mova509, fixtures) {}
};

// Programming pulses in a line trace: the only waits of 9 ms or more
// between two clock or data changes while Vpp stays on. (The long waits of
// entering programming mode all end or begin at a Vpp change.)
inline int count_pulses(const Vcd& vcd) {
  int pulses = 0;
  const VcdChange* previous = nullptr;
  for (const VcdChange& change : vcd.changes) {
    if (change.wire == "data_in") continue;
    if (previous != nullptr && previous->wire != "vpp" && change.wire != "vpp" &&
        change.time - previous->time >= 9000) {
      ++pulses;
    }
    previous = &change;
  }
  return pulses;
}

}  // namespace mova::test::c509
