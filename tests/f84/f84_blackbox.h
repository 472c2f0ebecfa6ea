// movaf84 runs against the simulated chips: a scratch directory with
// mova.ini and the fixtures the case needs, and whole transcripts and chip
// images compared with the expected files kept next to the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_dir.h"

namespace mova::test::f84 {

// A scratch directory for movaf84 holding mova.ini and the named fixtures;
// a simulated chip keeps its memory in chip.hex here.
class ChipDir : public ProgramDir {
 public:
  explicit ChipDir(const std::vector<std::string>& fixtures = {})
      : ProgramDir(Program::movaf84, fixtures) {}
};

// Compares the text with the expected file under tests/f84/.
inline void expect_file(const std::string& actual, const std::string& relative) {
  test::expect_file(Program::movaf84, actual, relative);
}

inline void expect_transcript(const RunResult& r, const std::string& name) {
  expect_file(r.out, "transcripts/" + name + ".txt");
}

inline void expect_image(const ChipDir& dir, const std::string& name) {
  expect_file(dir.read("chip.hex"), "images/" + name + ".hex");
}

// One run of a scenario: arguments, what the user types, extra simulator
// keys, and the exit status it must end with.
struct Step {
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string keys = "";
};

// Runs on one chip that keeps its memory between the steps. Each step's
// stdout is compared with transcripts/<name>_<n>.txt and the chip at the end
// with images/<name>.hex.
struct Scenario {
  std::string name;
  std::string chip;
  std::vector<std::string> fixtures;
  std::vector<Step> steps;
};

inline void run_scenario(const Scenario& scenario) {
  SCOPED_TRACE(scenario.name);
  ChipDir dir(scenario.fixtures);
  for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
    const Step& step = scenario.steps[i];
    const RunResult r = dir.run_on(scenario.chip, step.args, step.input, step.keys);
    const std::string label = scenario.name + "_" + std::to_string(i + 1);
    EXPECT_EQ(r.status, step.status) << label;
    EXPECT_EQ(r.err, "") << label;
    expect_transcript(r, label);
  }
  if (scenario.chip != "none") expect_image(dir, scenario.name);
}

}  // namespace mova::test::f84
