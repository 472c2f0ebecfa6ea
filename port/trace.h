// Records every line change and every read of the data-in line of any
// backend as a value change dump (IEEE 1364 VCD), readable by GTKWave and
// sigrok-cli. Times are the backend's microseconds since it was opened.
#pragma once

#include <deque>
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
  // A batching backend's reads stay batched: from the first read whose value
  // is not known yet until they are settled, the changes are held in order
  // and written, reads with their values, once the values are in. A change
  // is written only once the backend has it on its way to the device, so
  // a run that failed on the way shows no change the chip never got.
  void read_data_in_later(bool* level) override;
  void settle_reads() override;
  void delay_iteration() override { inner_->delay_iteration(); }
  std::uint64_t now_us() override { return inner_->now_us(); }
  std::uint64_t untaken_from_us() override { return inner_->untaken_from_us(); }
  bool close() override;

  LineBackend& inner() { return *inner_; }

 private:
  struct HeldEvent {
    std::uint64_t time_us;
    bool is_read;
    LineState lines;      // a change
    bool level = false;   // a read: the inner backend sets it
    bool* caller = nullptr;
    bool settled = false;  // a read whose value is in
  };

  void stamp(std::uint64_t time_us);
  void write_change(std::uint64_t time_us, const LineState& lines);
  void write_read(std::uint64_t time_us, bool level);
  // Writes the held events the device has taken, in order, up to the first
  // read whose value is not in yet.
  void write_taken();

  std::unique_ptr<LineBackend> inner_;
  std::unique_ptr<ReplacingFile> file_;
  std::FILE* out_;
  std::function<void(const std::string&)> report_;
  LineState lines_{};
  int data_in_ = -1;  // unknown until the first read
  std::uint64_t last_time_ = 0;
  bool closed_ = false;
  std::deque<HeldEvent> held_;  // a deque: the inner backend keeps pointers to the levels
};

}  // namespace mova
