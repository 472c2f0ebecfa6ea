// What mova509's black-box tests share: a scratch directory with mova.ini,
// the simulated programmer with a chip in its socket, the expected files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/blackbox.h"
#include "tests/support/transcripts.h"
#include "tests/support/vcd.h"

namespace mova::test::c509 {

inline std::string transcript(const std::string& name) {
  return test_file("c509/transcripts/" + name);
}
inline std::string fixture(const std::string& name) { return test_file("c509/fixtures/" + name); }
inline std::string expected_image(const std::string& name) {
  return test_file("c509/images/" + name);
}

inline std::string banner() { return c509_banner; }

// The simulated programmer with a chip kept in chip.img, every frame checked
// against the chip's protocol (a violation ends the run with status 4).
inline std::string chip_port(const std::string& model, const std::string& keys = "") {
  return "sim:chip=" + model + ",image=chip.img,strict" + keys;
}

// A scratch directory holding mova.ini ("100\r\n": 0.1 ms per unit delay).
class C509Scratch : public Scratch {
 public:
  C509Scratch() { write("mova.ini", "100\r\n"); }

  RunResult run509(std::vector<std::string> args, const std::string& port = "sim:chip=none",
                   std::string input = "", std::map<std::string, std::string> env = {}) const {
    env["MOVA_PORT"] = port;
    return run(mova509(std::move(args), std::move(env), std::move(input)));
  }

  // Copies a fixture HEX file into the directory.
  void put(const std::string& fixture_name, const std::string& as) const {
    write(as, fixture(fixture_name));
  }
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
