// Records every line change and every read of the data-in line of any
// backend as a value change dump (IEEE 1364 VCD), readable by GTKWave and
// sigrok-cli. Times are the backend's microseconds since it was opened.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/replacing_file.h"
#include "port/line_backend.h"

namespace mova {

class VcdTrace : public LineBackend {
 public:
  // Takes the opened file and writes the header at once. The trace takes its
  // name only when the run ends, complete; report tells a write failure.
  VcdTrace(std::unique_ptr<LineBackend> inner, std::unique_ptr<ReplacingFile> file,
           std::function<void(const std::string&)> report);
  ~VcdTrace() override;

  void set_lines(const LineState& lines) override;
  bool read_data_in() override;
  void delay_iteration() override { inner_->delay_iteration(); }
  std::uint64_t now_us() override { return inner_->now_us(); }
  bool close() override;

  LineBackend& inner() { return *inner_; }

 private:
  void stamp(std::uint64_t time_us);

  std::unique_ptr<LineBackend> inner_;
  std::unique_ptr<ReplacingFile> file_;
  std::FILE* out_;
  std::function<void(const std::string&)> report_;
  LineState lines_{};
  int data_in_ = -1;  // unknown until the first read
  std::uint64_t last_time_ = 0;
  bool closed_ = false;
};

}  // namespace mova
