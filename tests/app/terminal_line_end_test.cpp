// A run whose last output is a progress line (left open by its carriage
// return) ends that line when standard output is a terminal, so the shell's
// prompt starts on a line of its own; into a pipe the output stays exactly
// as printed. The terminal is a pseudo-terminal the test makes itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_dir.h"

namespace mova::test {
namespace {

// A pseudo-terminal in raw mode, so that what the program writes arrives on
// the master side byte for byte (no CR added before each LF).
class RawTerminal {
 public:
  RawTerminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    termios mode{};
    tcgetattr(slave_, &mode);
    cfmakeraw(&mode);
    tcsetattr(slave_, TCSANOW, &mode);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
  }
  ~RawTerminal() {
    close_slave();
    if (master_ >= 0) ::close(master_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  bool ok() const { return master_ >= 0 && slave_ >= 0; }

  // Runs the program with the terminal as its standard output (standard
  // input and error stay the harness's pipes) and returns what it showed.
  std::string shown(const Scratch& dir, RunSpec spec) {
    std::string seen;
    std::thread reader([&] {
      char buffer[4096];
      while (true) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
          seen.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else {
          return;  // EIO: every slave side is closed
        }
      }
    });
    const int slave = slave_;
    spec.child_setup = [slave] { dup2(slave, STDOUT_FILENO); };
    dir.run(spec);
    close_slave();
    reader.join();
    return seen;
  }

 private:
  void close_slave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
  }
  int master_ = -1;
  int slave_ = -1;
};

struct Case {
  const char* name;
  Program program;
  const char* chip;
  std::vector<std::string> args;
  const char* input;
  bool ends_with_progress;  // the piped output's last byte is a carriage return
};

TEST(TerminalLineEnd, AProgressLineLeftOpenIsEndedOnATerminalOnly) {
  const Case cases[] = {
      {"movaf84 read-out", Program::movaf84, "pic16f84", {"/r", "back"}, "", true},
      {"mova509 read-out", Program::mova509, "pic12c509", {"/r", "back"}, "", true},
      {"movaf84 timer test", Program::movaf84, "none", {"/t"}, "1\n", true},
      {"mova509 timer test", Program::mova509, "none", {"/t"}, "1\n", true},
      {"movaf84 write", Program::movaf84, "pic16f84", {"small"}, "1\n", false},
      {"mova509 usage screen", Program::mova509, "none", {"--help"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto spec_in = [&](const ProgramDir& dir) {
      RunSpec spec = c.program == Program::movaf84 ? movaf84(c.args, {}, c.input)
                                                   : mova509(c.args, {}, c.input);
      spec.env["MOVA_PORT"] = dir.chip_port(c.chip);
      return spec;
    };
    const std::vector<std::string> fixtures =
        c.program == Program::movaf84 ? std::vector<std::string>{"small.hex"}
                                      : std::vector<std::string>{};

    ProgramDir piped(c.program, fixtures);
    const RunResult through_pipe = piped.run(spec_in(piped));
    ASSERT_FALSE(through_pipe.out.empty());
    EXPECT_EQ(through_pipe.out.back() == '\r', c.ends_with_progress);

    ProgramDir on_terminal(c.program, fixtures);
    RawTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    const std::string shown = terminal.shown(on_terminal, spec_in(on_terminal));
    EXPECT_EQ(shown, through_pipe.out + (c.ends_with_progress ? "\n" : ""));
  }
}

}  // namespace
}  // namespace mova::test
