// The black-box harness of both programs: a scratch directory with mova.ini
// and the fixtures a case needs, the program run there on a MOVA_PORT (a
// simulated chip kept in an image file, by default checked strictly), and
// the expected files kept next to the program's tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/blackbox.h"

namespace mova::test {

enum class Program { movaf84, mova509 };

// A file under tests/f84/ or tests/c509/, read whole.
std::string expected_file(Program program, const std::string& relative);

// Compares the text with that file; with MOVA_REGENERATE set in the
// environment, writes it there instead.
void expect_file(Program program, const std::string& actual, const std::string& relative);

class ProgramDir : public Scratch {
 public:
  // mova.ini holds "100\r\n" (1 us per delay iteration); the fixtures are
  // copied in under their own names.
  explicit ProgramDir(Program program, const std::vector<std::string>& fixtures = {});

  // Copies a fixture of the program's tests in under another name.
  void put(const std::string& fixture, const std::string& as) const;

  // The simulated programmer with the model in its socket, kept in the image
  // file here and strict: any protocol violation ends the run with status 4
  // and a line on stderr, so every test also shows that the operation keeps
  // to the protocol. chip=none has neither. extra_keys ("key=value,...")
  // follow.
  std::string chip_port(const std::string& model, const std::string& extra_keys = "") const;

  // The program with the arguments, MOVA_PORT=port, the further environment
  // and standard input.
  RunResult run_on_port(std::vector<std::string> args, const std::string& port,
                        std::string input = "", std::map<std::string, std::string> env = {}) const;

  // The program on chip_port(model, extra_keys).
  RunResult run_on(const std::string& model, std::vector<std::string> args,
                   const std::string& input = "", const std::string& extra_keys = "",
                   std::map<std::string, std::string> env = {}) const;

  // The image file that keeps the simulated chip.
  const char* image_name() const;

 private:
  Program program_;
};

}  // namespace mova::test
