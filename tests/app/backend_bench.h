// Helpers for tests that start the simulator the way the programs do, from
// a MOVA_PORT text, and read what it prints on stderr.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/open_backend.h"
#include "core/line_port.h"
#include "port/registers.h"

namespace mova::test {

// Everything written to stderr between construction and text().
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    ::dup2(::fileno(file_), 2);
  }
  ~StderrCapture() {
    text();
    std::fclose(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  const std::string& text() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
      std::rewind(file_);
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text_.append(buffer, n);
    }
    return text_;
  }

 private:
  std::FILE* file_;
  int saved_ = -1;
  std::string text_;
};

// A port started from a MOVA_PORT text, behind the register model, with the
// delays of timer_base 100.
struct BackendBench {
  explicit BackendBench(const std::string& mova_port, const char* trace = nullptr,
                        FrameGap gap = FrameGap::four_bit_delays)
      : hw(registers, gap) {
    backend = open_backend(mova_port.c_str(), trace, error);
    registers.attach(backend.get());
    hw.line_record.unit_delay_count = 100;
    hw.line_record.bit_delay_count = 10;
  }
  ~BackendBench() { close(); }
  void close() {
    registers.attach(nullptr);
    if (backend) backend->close();
    backend.reset();
  }

  std::string error;
  Registers registers;
  std::unique_ptr<LineBackend> backend;
  Hardware hw;
};

}  // namespace mova::test
