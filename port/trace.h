// Records every line change and every read of the data-in line of any
// backend as a value change dump (IEEE 1364 VCD), readable by GTKWave and
// sigrok-cli. Times are the backend's microseconds since it was opened.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "port/line_backend.h"

namespace mova {

class VcdTrace : public LineBackend {
 public:
  // Takes an already opened file; writes the header at once.
  VcdTrace(std::unique_ptr<LineBackend> inner, std::FILE* file);
  ~VcdTrace() override;

  void set_lines(const LineState& lines) override;
  bool read_data_in() override;
  void delay_iteration() override { inner_->delay_iteration(); }
  std::uint64_t now_us() override { return inner_->now_us(); }
  void close() override;

  LineBackend& inner() { return *inner_; }

 private:
  void stamp(std::uint64_t time_us);

  std::unique_ptr<LineBackend> inner_;
  std::FILE* file_;
  LineState lines_{};
  int data_in_ = -1;  // unknown until the first read
  std::uint64_t last_time_ = 0;
  bool closed_ = false;
};

}  // namespace mova
