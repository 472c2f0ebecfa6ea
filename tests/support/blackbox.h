// Runs a built program the way a user does: in a scratch directory, with
// given arguments, environment and standard input, and returns everything it
// printed, its exit status and the files it left.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mova::test {

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + N when killed by signal N
};

struct RunSpec {
  std::string program;  // path of the executable
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // on top of PATH and LC_ALL=C.UTF-8
  std::string input;                       // standard input, then end of input
  // Send this signal (0: never) once standard output holds signal_after_output
  // (at once when that is empty), then signal_after_ms later.
  int signal = 0;
  int signal_after_ms = 0;
  std::string signal_after_output;
  int timeout_ms = 120000;
  // Runs in the child just before the program starts, with its standard
  // streams in place: closes or replaces one, ignores a signal, sets a limit.
  std::function<void()> child_setup;
};

// A fresh directory that is removed with everything in it at the end.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Names of all files in the directory, sorted.
  std::vector<std::string> files() const;
  // Runs the program with this directory as its working directory.
  RunResult run(const RunSpec& spec) const;

 private:
  std::filesystem::path path_;
};

std::string movaf84_path();
std::string mova509_path();
// A file under tests/ (expected transcripts, fixtures), read whole.
std::string test_file(const std::string& relative_path);
std::string read_file(const std::filesystem::path& path);

// movaf84 with the given arguments and environment, standard input empty
// unless given.
RunSpec movaf84(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                std::string input = "");
RunSpec mova509(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                std::string input = "");

}  // namespace mova::test
