#include "port/trace.h"

#include <cerrno>
#include <cstring>

namespace mova {

VcdTrace::VcdTrace(std::unique_ptr<LineBackend> inner, std::unique_ptr<ReplacingFile> file,
                   std::function<void(const std::string&)> report)
    : inner_(std::move(inner)), file_(std::move(file)), out_(file_->stream()),
      report_(std::move(report)) {
  std::fputs(
      "$version mova line trace $end\n"
      "$timescale 1 us $end\n"
      "$scope module programmer $end\n"
      "$var wire 1 c clock $end\n"
      "$var wire 1 d data $end\n"
      "$var wire 1 v vpp $end\n"
      "$var wire 1 i data_in $end\n"
      "$upscope $end\n"
      "$enddefinitions $end\n"
      "#0\n"
      "$dumpvars\n0c\n0d\n0v\nxi\n$end\n",
      out_);
}

VcdTrace::~VcdTrace() { close(); }

void VcdTrace::stamp(std::uint64_t time_us) {
  // Events in the same microsecond share one time stamp.
  if (time_us != last_time_) {
    std::fprintf(out_, "#%llu\n", static_cast<unsigned long long>(time_us));
    last_time_ = time_us;
  }
}

// The change is recorded before the backend takes it, so a backend that
// ends the run on this change (a strict simulation) still leaves it in the trace.
void VcdTrace::set_lines(const LineState& lines) {
  held_.push_back(HeldEvent{inner_->now_us(), false, lines});
  write_taken();
  inner_->set_lines(lines);
  write_taken();
}

void VcdTrace::write_change(std::uint64_t time_us, const LineState& lines) {
  stamp(time_us);
  if (lines.clock != lines_.clock) std::fputs(lines.clock ? "1c\n" : "0c\n", out_);
  if (lines.data != lines_.data) std::fputs(lines.data ? "1d\n" : "0d\n", out_);
  if (lines.vpp != lines_.vpp) std::fputs(lines.vpp ? "1v\n" : "0v\n", out_);
  lines_ = lines;
}

void VcdTrace::write_read(std::uint64_t time_us, bool level) {
  if (static_cast<int>(level) == data_in_) return;
  stamp(time_us);
  std::fputs(level ? "1i\n" : "0i\n", out_);
  data_in_ = level;
}

// Stamped where the backend places the read, as a later read is.
bool VcdTrace::read_data_in() {
  bool level = false;
  read_data_in_later(&level);
  settle_reads();
  return level;
}

void VcdTrace::read_data_in_later(bool* level) {
  held_.push_back(HeldEvent{0, true, LineState{}, false, level});
  HeldEvent& read = held_.back();
  try {
    inner_->read_data_in_later(&read.level);
  } catch (...) {
    held_.pop_back();
    throw;
  }
  read.time_us = inner_->now_us();
  write_taken();
}

void VcdTrace::settle_reads() {
  if (held_.empty()) return;
  inner_->settle_reads();
  for (HeldEvent& event : held_) {
    if (event.is_read && !event.settled) {
      event.settled = true;
      *event.caller = event.level;
    }
  }
  write_taken();
}

void VcdTrace::write_taken() {
  const std::uint64_t untaken = inner_->untaken_from_us();
  while (!held_.empty() && held_.front().time_us < untaken) {
    const HeldEvent& event = held_.front();
    if (!event.is_read) {
      write_change(event.time_us, event.lines);
    } else if (event.settled) {
      write_read(event.time_us, event.level);
    } else {
      break;
    }
    held_.pop_front();
  }
}

// The final time stamp marks the end of the run, so a viewer shows its whole length.
bool VcdTrace::close() {
  if (closed_) return true;
  closed_ = true;
  // The backend sends what it still holds as it closes. A run stopped
  // between a read and its value still shows the changes the device took.
  const bool inner_saved = inner_->close();
  const std::uint64_t untaken = inner_->untaken_from_us();
  for (const HeldEvent& event : held_) {
    if (event.time_us >= untaken) break;
    if (!event.is_read) write_change(event.time_us, event.lines);
    if (event.is_read && event.settled) write_read(event.time_us, event.level);
  }
  held_.clear();
  const std::uint64_t end = inner_->now_us();
  if (end > last_time_) std::fprintf(out_, "#%llu\n", static_cast<unsigned long long>(end));
  if (file_->commit()) return inner_saved;
  report_("the trace cannot be written (" + std::string(std::strerror(errno)) + "); " +
          file_->path() + " is left as it was");
  return false;
}

}  // namespace mova
