// The simulated programmer: the circuit on a simulated serial port, with a
// simulated clock and a socket that holds one chip or none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "port/line_backend.h"
#include "port/realtime_pacer.h"
#include "sim/chip.h"
#include "sim/image_file.h"

namespace mova::sim {

struct ProgrammerOptions {
  bool realtime = false;  // pace each delay iteration at 1 us of wall time
  bool strict = false;    // the first protocol violation stops the run
  bool stats = false;     // at close, tell the simulated time the delays asked for
  // Takes every line the simulator prints (violations, statistics, image
  // faults); stderr when empty.
  std::function<void(const std::string&)> message;
  // Called at the first violation of a strict run, once; it may throw to end
  // the run. The chip has taken the pin change by then.
  std::function<void()> strict_stop;
};

class Programmer : public LineBackend {
 public:
  // chip may be null: an empty socket. With an image, the chip's memory is
  // written back to it when the programmer closes.
  Programmer(const ProgrammerOptions& options, std::unique_ptr<Chip> chip,
             std::unique_ptr<ImageFile> image = nullptr);
  ~Programmer() override;

  void set_lines(const LineState& lines) override;
  bool read_data_in() override;
  void delay_iteration() override;
  std::uint64_t now_us() override { return now_us_; }
  // Never throws: whatever goes wrong is told in a message. False when the
  // chip image could not be saved.
  bool close() override;

  // The chip's memory and its version (Chip::memory_version); none with an
  // empty socket.
  std::vector<MemoryArea> memory() { return chip_ ? chip_->memory() : std::vector<MemoryArea>{}; }
  std::uint64_t memory_version() const { return chip_ ? chip_->memory_version() : 0; }

  // Lets the chip image go unwritten, whatever the chip holds; its lock ends.
  void drop_image() { image_.reset(); }

  // Where the programmer's lines go from now on (see ProgrammerOptions).
  void set_message(std::function<void(const std::string&)> message) {
    options_.message = std::move(message);
  }

  // The protocol violations told so far.
  std::uint64_t violation_count() const { return violation_count_; }

 private:
  void report_violations(bool may_stop);
  // One line, "sim: " and the message, to the message sink or stderr.
  void say(const std::string& message) const;

  ProgrammerOptions options_;
  std::unique_ptr<Chip> chip_;
  std::unique_ptr<ImageFile> image_;
  std::uint64_t now_us_ = 0;
  std::uint64_t violation_count_ = 0;
  LineState lines_{};
  RealtimePacer pacer_;
  bool stop_armed_ = true;
  bool closed_ = false;
};

}  // namespace mova::sim
