// movaf84 runs against the simulated chips: a scratch directory with
// mova.ini and the fixtures the case needs, and whole transcripts and chip
// images compared with the expected files kept next to the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/blackbox.h"

namespace mova::test::f84 {

inline std::string fixture(const std::string& name) {
  return test_file("f84/fixtures/" + name);
}

// A scratch directory holding mova.ini ("100": 1 us per delay iteration) and
// the named fixtures.
class ChipDir : public Scratch {
 public:
  explicit ChipDir(const std::vector<std::string>& fixtures = {}) {
    write("mova.ini", "100\r\n");
    for (const std::string& name : fixtures) write(name, fixture(name));
  }
  // movaf84 on a simulated chip that keeps its memory in chip.hex here.
  RunResult run_on(const std::string& chip, std::vector<std::string> args,
                   const std::string& input = "", const std::string& extra_keys = "") const {
    // strict: any protocol violation ends the run with status 4 and a line
    // on stderr, so every test also shows that the operation keeps to the
    // protocol.
    std::string port = "sim:chip=" + chip;
    if (chip != "none") port += ",image=chip.hex,strict";
    if (!extra_keys.empty()) port += "," + extra_keys;
    return run(movaf84(std::move(args), {{"MOVA_PORT", port}}, input));
  }
};

// Compares the text with the expected file under tests/f84/; with
// MOVA_REGENERATE set in the environment, writes it there instead.
inline void expect_file(const std::string& actual, const std::string& relative) {
  const std::filesystem::path path = std::filesystem::path(MOVA_TESTS_DIR) / "f84" / relative;
  if (std::getenv("MOVA_REGENERATE") != nullptr) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(actual, read_file(path)) << "expected in " << path;
}

inline void expect_transcript(const RunResult& r, const std::string& name) {
  expect_file(r.out, "transcripts/" + name + ".txt");
}

inline void expect_image(const ChipDir& dir, const std::string& name) {
  expect_file(dir.read("chip.hex"), "images/" + name + ".hex");
}

// One run of a scenario: arguments, what the user types, extra simulator
// keys, the exit status it must end with, and what it prints on stderr.
struct Step {
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string keys = "";
  std::string err = "";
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
    EXPECT_EQ(r.err, step.err) << label;
    expect_transcript(r, label);
  }
  if (scenario.chip != "none") expect_image(dir, scenario.name);
}

}  // namespace mova::test::f84
