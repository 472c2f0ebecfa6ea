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

inline std::string fixture(const std::string& name) { return test_file("f84/fixtures/" + name); }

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
    std::string port = "sim:chip=" + chip;
    if (chip != "none") port += ",image=chip.hex";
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

}  // namespace mova::test::f84
