#include "sim/programmer.h"

#include "core/stderr_line.h"
#include "sim/image_hex.h"

namespace mova::sim {

Programmer::Programmer(const ProgrammerOptions& options, std::unique_ptr<Chip> chip,
                       std::unique_ptr<ImageFile> image)
    : options_(options), chip_(std::move(chip)), image_(std::move(image)) {}

Programmer::~Programmer() {
  close();
}

void Programmer::say(const std::string& message) const {
  if (options_.message) {
    options_.message("sim: " + message);
  } else {
    say_on_stderr("sim", message);
  }
}

// In realtime mode each line event first waits out, in wall time, the
// iterations asked since the previous one. A stop signal may cut that wait
// short; the chip counts simulated time and sees no difference, and the run
// stops at its next port access.
void Programmer::set_lines(const LineState& lines) {
  if (options_.realtime) pacer_.line_event();
  lines_ = lines;
  if (chip_) {
    chip_->on_pins(now_us_, Pins{lines.clock, lines.data, lines.vpp});
    report_violations(true);
  }
}

void Programmer::report_violations(bool may_stop) {
  for (const ChipNote& note : chip_->notes().take()) say(note_line(note));
  bool stop = false;
  for (const Violation& violation : chip_->violations().take()) {
    ++violation_count_;
    say(violation_line(violation));
    if (options_.strict && stop_armed_ && may_stop) {
      stop_armed_ = false;
      stop = true;
    }
  }
  if (stop && options_.strict_stop) options_.strict_stop();
}

// The PC's data output reaches the DATA pin through a resistor, and the pin is
// read back: a driving chip can only pull the level down, never up.
bool Programmer::read_data_in() {
  if (options_.realtime) pacer_.line_event();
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

bool Programmer::close() {
  if (closed_) return true;
  closed_ = true;
  // The iterations after the last line event are part of the run's length too.
  if (options_.realtime) pacer_.line_event();
  bool saved = true;
  try {
    if (chip_) {
      chip_->finish(now_us_);
      report_violations(false);
      // A chip that the run did not change (a read-out, a verify) leaves its
      // file untouched.
      const std::string text = image_ ? format_image_hex(chip_->memory()) : std::string();
      if (image_ && text != image_->text()) {
        std::string error;
        if (!image_->save(text, error)) {
          saved = false;
          say("the simulated chip was not saved: the chip image " + image_->path() +
              " keeps its old contents: " + error);
        }
      }
    }
    image_.reset();  // releases the lock
    if (options_.stats) say("delays requested " + std::to_string(now_us_) + " us");
  } catch (...) {
    // Nothing may escape the end of a run; a failing message sink is all that can throw here.
  }
  return saved;
}

}  // namespace mova::sim
