// What mova509's black-box tests share: a scratch directory with mova.ini,
// the simulated programmer, and the expected banner.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/blackbox.h"
#include "tests/support/transcripts.h"

namespace mova::test::c509 {

inline std::string transcript(const std::string& name) {
  return test_file("c509/transcripts/" + name);
}

inline std::string banner() { return c509_banner; }

// A scratch directory holding mova.ini ("100\r\n": 0.1 ms per unit delay).
class C509Scratch : public Scratch {
 public:
  C509Scratch() { write("mova.ini", "100\r\n"); }

  RunResult run509(std::vector<std::string> args, const std::string& port = "sim:chip=none",
                   std::string input = "", std::map<std::string, std::string> env = {}) const {
    env["MOVA_PORT"] = port;
    return run(mova509(std::move(args), std::move(env), std::move(input)));
  }
};

}  // namespace mova::test::c509
