// A read-out whose output file cannot be written in full: the run reports
// "ファイルライトエラー！" once and ends with exit status 1, whether the writer
// or the final close finds the failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/hex_writer.h"
#include "core/run_flow.h"
#include "tests/support/blackbox.h"
#include "tests/support/console_capture.h"
#include "tests/support/hex_cases.h"
#include "tests/support/refusing_stream.h"

namespace mova {
namespace {

// A program whose only operation writes an erased image to its output file,
// after the file has been swapped behind the run's back for a stream that
// refuses every write as a full disk does.
class WritingFlow : public ProgramFlow {
 public:
  std::string_view program_name() const override { return "writer"; }
  std::string_view banner_title() const override { return "writer"; }
  FrameGap frame_gap() const override { return FrameGap::four_bit_delays; }
  void print_usage(Console&) const override {}
  bool take_option(std::string_view, Console&) override { return false; }
  FileArgument& file_argument() override { return file_; }
  bool timer_test_requested() const override { return false; }
  bool needs_input_file() const override { return false; }
  bool wants_output_file() const override { return true; }
  bool refuses_file_name() const override { return false; }
  bool may_change_chip() const override { return false; }

  int run_operation(Session& session) override {
    std::fclose(session.files.hex_stream);
    // Room for the whole file: the stream refuses it only when flushed.
    session.files.hex_stream = test::open_refusing_stream(buffer_, sizeof buffer_);
    if (session.files.hex_stream == nullptr) return 1;
    ProgramImage image;
    init_image(image, f84::limits_of(f84::pic16f84_row));
    if (check_in_writer_) {
      return write_hex_file(session.files.hex_stream, image, f84::limits_of(f84::pic16f84_row), session.console);
    }
    // A writer that took every line and left the flush to the close.
    std::fputs(":00000001FF\r\n", session.files.hex_stream);
    return 0;
  }

  bool check_in_writer_ = true;

 private:
  FileArgument file_;
  char buffer_[1 << 16];
};

class StartedPort : public BackendStarter {
 public:
  bool start(const RunFiles&, bool) override { return true; }
};

struct InScratch {
  InScratch() : previous(std::filesystem::current_path()) {
    scratch.write("mova.ini", "100\r\n");
    std::filesystem::current_path(scratch.path());
  }
  ~InScratch() { std::filesystem::current_path(previous); }
  test::Scratch scratch;
  std::filesystem::path previous;
};

std::string run_writer(bool check_in_writer, int& status) {
  InScratch here;
  WritingFlow flow;
  flow.check_in_writer_ = check_in_writer;
  test::ConsoleCapture capture;
  test::NoPort port;
  StartedPort starter;
  const char* argv[] = {"writer", "out.hex"};
  status = run_program(flow, 2, argv, capture.console(), port, starter);
  return capture.output();
}

const std::string run_start =
    "writer\n(C) mova contributors\n\nタイマー基準値 ------ [   100 ]\n";

TEST(ReadOutWriteError, FoundByTheWriterIsReportedOnce) {
  int status = -1;
  const std::string output = run_writer(true, status);
  EXPECT_EQ(output, run_start + test::writer_console(139) + "ファイルライトエラー！\n");
  EXPECT_EQ(status, 1);
}

TEST(ReadOutWriteError, FoundOnlyAtTheCloseIsReportedToo) {
  int status = -1;
  EXPECT_EQ(run_writer(false, status), run_start + "ファイルライトエラー！\n");
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace mova
