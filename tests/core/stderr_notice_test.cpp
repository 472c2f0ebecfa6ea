// A notice on stderr and the console's output on one pipe, as on a terminal
// or in `program 2>&1 | tee log`: what the console printed before the
// notice comes before it, and the notice is in the console's encoding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/console.h"
#include "core/stderr_line.h"
#include "core/stderr_notice.h"

namespace mova {
namespace {

// Both streams into one pipe, for the length of one test.
class OnePipe {
 public:
  OnePipe(const OnePipe&) = delete;
  OnePipe& operator=(const OnePipe&) = delete;
  OnePipe() {
    EXPECT_EQ(::pipe(ends_), 0);
    std::fflush(stderr);
    saved_stderr_ = ::dup(STDERR_FILENO);
    ::dup2(ends_[1], STDERR_FILENO);
  }
  ~OnePipe() {
    restore();
    ::close(ends_[0]);
  }
  int out() const { return ends_[1]; }
  // Everything written, once every writer is closed.
  std::string read_all() {
    restore();
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(ends_[0], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  void restore() {
    if (saved_stderr_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_stderr_, STDERR_FILENO);
    ::close(saved_stderr_);
    saved_stderr_ = -1;
    ::close(ends_[1]);
  }

  int ends_[2] = {-1, -1};
  int saved_stderr_ = -1;
};

const std::string who = std::string(running_program_name()) + ": ";

TEST(StderrNotice, ComesAfterWhatTheConsolePrintedBefore) {
  OnePipe pipe;
  std::string text;
  {
    Console console(pipe.out(), STDIN_FILENO, Console::Encoding::utf8);
    // A prompt has no line end: the console holds it until input is read.
    console.print("書き込み実行は １，中止は ０ ---- ");
    StderrNotice(console).text("警告");
    console.print("\n");
  }
  EXPECT_EQ(pipe.read_all(), "書き込み実行は １，中止は ０ ---- " + who + "警告\n\n");
}

// Needs only the converter, no locale: a verdict wherever the tests run.
TEST(StderrNotice, IsInTheConsolesEncoding) {
  OnePipe pipe;
  {
    Console console(pipe.out(), STDIN_FILENO, Console::Encoding::shift_jis);
    ASSERT_EQ(console.encoding(), Console::Encoding::shift_jis) << "no CP932 converter";
    StderrNotice notice(console);
    notice.text("警告: ").native("ab.hex").format(" %d行目", 3);
  }
  // 警告 8C 78 8D 90, 行目 8D 73 96 DA; the name's bytes as they are.
  EXPECT_EQ(pipe.read_all(), who + "\x8C\x78\x8D\x90: ab.hex 3\x8D\x73\x96\xDA\n");
}

}  // namespace
}  // namespace mova
