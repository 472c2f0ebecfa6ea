// The simulated programmer: the circuit on a simulated serial port, with a
// simulated clock and a socket that holds one chip or none.
#pragma once

#include <cstdint>
#include <memory>

#include "port/line_backend.h"
#include "port/realtime_pacer.h"
#include "sim/chip.h"

namespace mova::sim {

struct ProgrammerOptions {
  bool realtime = false;  // pace each delay iteration at 1 us of wall time
};

class Programmer : public LineBackend {
 public:
  // chip may be null: an empty socket.
  Programmer(const ProgrammerOptions& options, std::unique_ptr<Chip> chip);

  void set_lines(const LineState& lines) override;
  bool read_data_in() override;
  void delay_iteration() override;
  std::uint64_t now_us() override { return now_us_; }
  void close() override;

  // Sum of all delay iterations requested so far, in us.
  std::uint64_t delay_us() const { return now_us_; }
  Chip* chip() { return chip_.get(); }

 private:
  ProgrammerOptions options_;
  std::unique_ptr<Chip> chip_;
  std::uint64_t now_us_ = 0;
  LineState lines_{};
  RealtimePacer pacer_;
  bool closed_ = false;
};

}  // namespace mova::sim
