/*
 * Prepares a scratch directory for one of the two programs and runs it there on the port given in
 * MOVA_PORT. The Program value picks the tests folder, the executable and the image name together.
 * The image name is relative to the scratch directory, so successive runs on one ProgramDir name
 * the same file.
 */
#include "tests/support/program_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace mova::test {

namespace {

std::filesystem::path tests_folder(Program program) {
  return std::filesystem::path(MOVA_TESTS_DIR) / (program == Program::movaf84 ? "f84" : "c509");
}

}  // namespace

std::string expected_file(Program program, const std::string& relative) {
  return read_file(tests_folder(program) / relative);
}

void expect_file(Program program, const std::string& actual, const std::string& relative) {
  const std::filesystem::path path = tests_folder(program) / relative;
  // Any value of the variable, even an empty one, replaces the comparison with a write, so this
  // check cannot fail the test on a difference.
  if (std::getenv("MOVA_REGENERATE") != nullptr) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(actual, read_file(path)) << "expected in " << path;
}

ProgramDir::ProgramDir(Program program, const std::vector<std::string>& fixtures)
    : program_(program) {
  write("mova.ini", "100\r\n");
  // Fixtures come after mova.ini, so one of that name replaces it.
  for (const std::string& name : fixtures) put(name, name);
}

void ProgramDir::put(const std::string& fixture, const std::string& as) const {
  write(as, expected_file(program_, "fixtures/" + fixture));
}

const char* ProgramDir::image_name() const {
  return program_ == Program::movaf84 ? "chip.hex" : "chip.img";
}

std::string ProgramDir::chip_port(const std::string& model, const std::string& extra_keys) const {
  std::string port = "sim:chip=" + model;
  // On movaf84, model X with extra key a=1 gives sim:chip=X,image=chip.hex,strict,a=1, while none
  // gives sim:chip=none,a=1.
  if (model != "none") port += std::string(",image=") + image_name() + ",strict";
  if (!extra_keys.empty()) port += "," + extra_keys;
  return port;
}

RunResult ProgramDir::run_on_port(std::vector<std::string> args, const std::string& port,
                                  std::string input, std::map<std::string, std::string> env) const {
  // Overwrites any MOVA_PORT entry the caller put in env.
  env["MOVA_PORT"] = port;
  const std::string& program = program_ == Program::movaf84 ? movaf84_path() : mova509_path();
  RunSpec spec;
  spec.program = program;
  spec.args = std::move(args);
  spec.env = std::move(env);
  spec.input = std::move(input);
  return run(spec);
}

RunResult ProgramDir::run_on(const std::string& model, std::vector<std::string> args,
                             const std::string& input, const std::string& extra_keys,
                             std::map<std::string, std::string> env) const {
  return run_on_port(std::move(args), chip_port(model, extra_keys), input, std::move(env));
}

}  // namespace mova::test
