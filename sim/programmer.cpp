#include "sim/programmer.h"

namespace mova::sim {

Programmer::Programmer(const ProgrammerOptions& options, std::unique_ptr<Chip> chip)
    : options_(options), chip_(std::move(chip)) {}

void Programmer::set_lines(const LineState& lines) {
  lines_ = lines;
  if (options_.realtime) pacer_.restart();
  if (chip_) chip_->on_pins(now_us_, Pins{lines.clock, lines.data, lines.vpp});
}

// The PC's data output reaches the DATA pin through a resistor, and the pin is
// read back: a driving chip can only pull the level down, never up.
bool Programmer::read_data_in() {
  if (options_.realtime) pacer_.restart();
  if (chip_) {
    if (const std::optional<bool> driven = chip_->driven_data(now_us_)) {
      return lines_.data && *driven;
    }
  }
  return lines_.data;
}

void Programmer::delay_iteration() {
  ++now_us_;
  if (options_.realtime) pacer_.tick();
}

void Programmer::close() {
  if (closed_) return;
  closed_ = true;
  if (chip_) chip_->finish(now_us_);
}

}  // namespace mova::sim
