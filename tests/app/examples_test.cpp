// The bundled example programs as the README runs them: each HEX file is
// what its .asm source assembles to (where gpasm is installed), and each is
// written onto its simulated chip, checked strictly, and verified.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/blackbox.h"
#include "tests/support/program_dir.h"

namespace mova::test {
namespace {

struct Example {
  const char* name;
  Program program;
  const char* chip;
  std::vector<std::string> mode;  // the options before the file name
};

const Example examples[] = {
    {"blink84a", Program::movaf84, "pic16f84a", {"/a"}},
    {"blink509", Program::mova509, "pic12c509", {}},
};

std::string example_file(const std::string& name) {
  return read_file(std::string(MOVA_SOURCE_DIR) + "/examples/" + name);
}

TEST(Examples, EachHexFileIsItsSourceAssembled) {
  if (std::system("command -v gpasm > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gpasm";
  for (const Example& example : examples) {
    SCOPED_TRACE(example.name);
    Scratch dir;
    dir.write("source.asm", example_file(std::string(example.name) + ".asm"));
    const std::string command = "cd '" + dir.path().string() +
                                "' && gpasm -a inhx8m -o out.hex source.asm > gpasm.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("gpasm.log");
    std::string with_cr_lf;
    for (const char c : dir.read("out.hex")) {
      if (c == '\n') with_cr_lf += '\r';
      with_cr_lf += c;
    }
    EXPECT_EQ(with_cr_lf, example_file(std::string(example.name) + ".hex"));
  }
}

TEST(Examples, EachIsWrittenAndVerifiedOnItsChip) {
  for (const Example& example : examples) {
    SCOPED_TRACE(example.name);
    ProgramDir dir(example.program);
    dir.write(std::string(example.name) + ".hex", example_file(std::string(example.name) + ".hex"));
    std::vector<std::string> write = example.mode;
    write.push_back(example.name);
    std::vector<std::string> verify = example.mode;
    verify.push_back("/v");
    verify.push_back(example.name);

    const RunResult written = dir.run_on(example.chip, write, "1\n");
    EXPECT_EQ(written.status, 0) << written.out;
    EXPECT_EQ(written.err, "");
    const RunResult verified = dir.run_on(example.chip, verify);
    EXPECT_EQ(verified.status, 0) << verified.out;
    EXPECT_EQ(verified.err, "");
  }
}

}  // namespace
}  // namespace mova::test
