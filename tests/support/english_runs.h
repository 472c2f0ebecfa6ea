// Runs of either program in English (LANGUAGE=en over the harness's
// LC_ALL=C.UTF-8, so that no installed locale is needed), each step's
// standard output compared whole with transcripts/en/<name>_<n>.txt of the
// program's tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/program_dir.h"

namespace mova::test {

struct EnglishStep {
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string keys = "";  // further simulator keys: a failing cell
  std::string err = "";   // the whole of standard error
};

// Steps on one simulated chip (or "none") that keeps its memory between
// them, in a directory with mova.ini, the fixtures, and the further files
// given by content.
struct EnglishCase {
  std::string name;
  std::string chip;
  std::vector<std::string> fixtures;
  std::vector<EnglishStep> steps;
  std::map<std::string, std::string> files = {};
};

inline void run_english_case(Program program, const EnglishCase& c) {
  ProgramDir dir(program, c.fixtures);
  for (const auto& [name, content] : c.files) dir.write(name, content);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const EnglishStep& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const RunResult r = dir.run_on(c.chip, step.args, step.input, step.keys, {{"LANGUAGE", "en"}});
    expect_file(program, r.out, "transcripts/en/" + c.name + "_" + std::to_string(i + 1) + ".txt");
    EXPECT_EQ(r.status, step.status);
    EXPECT_EQ(r.err, step.err);
  }
}

}  // namespace mova::test
