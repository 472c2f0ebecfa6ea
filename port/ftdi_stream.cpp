#include "port/ftdi_stream.h"

#include <algorithm>

#include "core/exit_status.h"
#include "core/run_stop.h"

namespace mova {

FtdiStream::FtdiStream(std::unique_ptr<FtdiTransport> transport, const FtdiWiring& wiring,
                       std::string name, Report report, PacerClock& clock, FtdiTiming timing)
    : transport_(std::move(transport)),
      wiring_(wiring),
      name_(std::move(name)),
      report_(std::move(report)),
      clock_(clock),
      timing_(timing),
      latch_(wiring.byte_for(LineState{})) {
  buffer_.reserve(timing_.chunk_bytes);
  samples_.resize(timing_.chunk_bytes);
}

FtdiStream::~FtdiStream() {
  close();
}

// The slot of the next event (a byte that changes the lines, or a sample):
// at least the delay asked since the previous event later, and a sample of a
// change at least one byte after it, since a byte's sample shows the pins
// before that byte. A change may share the slot of a sample just before it.
std::int64_t FtdiStream::place_event(bool may_stop) {
  const std::uint64_t owed = owed_us_;
  owed_us_ = 0;
  const std::int64_t least_gap = last_event_changed_ ? 1 : 0;
  std::int64_t gap = 0;
  if (owed >= timing_.host_wait_from_us) {
    host_wait(owed, may_stop);
  } else {
    gap = gap_slots(owed);
  }
  return std::max(last_event_slot_ + std::max(least_gap, gap), next_slot());
}

void FtdiStream::append(std::uint8_t byte, bool may_stop) {
  buffer_.push_back(byte);
  latch_ = byte;
  if (buffer_.size() >= timing_.chunk_bytes) send(buffer_.size(), may_stop);
}

// Bytes that repeat the lines up to (not including) slot.
void FtdiStream::fill_to(std::int64_t slot, bool may_stop) {
  while (next_slot() < slot) append(latch_, may_stop);
}

void FtdiStream::change(std::uint8_t byte, bool may_stop) {
  const std::int64_t slot = place_event(may_stop);
  fill_to(slot, may_stop);
  last_event_slot_ = slot;
  last_event_changed_ = true;
  append(byte, may_stop);
}

// Vpp falls before clock and data change and rises after them, each its own
// byte, so they never move while the chip enters or leaves programming mode.
void FtdiStream::set_lines(const LineState& lines) {
  if (closed_ || failed_) return;
  if (lines.vpp != lines_.vpp && (lines.clock != lines_.clock || lines.data != lines_.data)) {
    const LineState first = lines.vpp ? LineState{lines.clock, lines.data, false}
                                      : LineState{lines_.clock, lines_.data, false};
    change(wiring_.byte_for(first), true);
    lines_ = first;
  }
  // Taken only once in the stream: a stop in the wait before it leaves the
  // lines as they were, which is what the close switches off.
  change(wiring_.byte_for(lines), true);
  lines_ = lines;
}

void FtdiStream::read_data_in_later(bool* level) {
  if (closed_ || failed_) throw RunStop{exit_status::port_fault};
  const std::int64_t slot = place_event(true);
  last_event_slot_ = slot;
  last_event_changed_ = false;
  reads_.push_back(PendingRead{slot, level});
}

bool FtdiStream::read_data_in() {
  bool level = false;
  read_data_in_later(&level);
  settle_reads();
  return level;
}

void FtdiStream::settle_reads() {
  if (!reads_.empty()) flush(true);
}

// Everything in the stream goes out, with the bytes whose samples the
// pending reads wait for.
void FtdiStream::flush(bool may_stop) {
  for (const PendingRead& read : reads_) fill_to(read.slot + 1, may_stop);
  pad_to_packets(may_stop);
  if (!buffer_.empty()) send(buffer_.size(), may_stop);
}

// Repeats of the last byte up to a whole number of USB packets of samples:
// a packet that is not full would wait for the latency timer. They only
// hold the lines a little longer than asked.
void FtdiStream::pad_to_packets(bool may_stop) {
  while (buffer_.size() % ftdi_packet_samples != 0) append(latch_, may_stop);
}

void FtdiStream::send(std::size_t count, bool may_stop) {
  std::string error;
  std::size_t taken = 0;
  bool sent = false;
  try {
    sent = transport_->exchange(std::span(buffer_.data(), count), std::span(samples_.data(), count),
                                taken, error);
  } catch (...) {
    // The run was stopped from the other side of the transport (a strict
    // simulation); the chunk is dropped, the device still serves the close.
    base_slot_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
    reads_.clear();
    throw;
  }
  ++counts_.exchanges;
  if (!sent) {
    // The stream's time goes on past the lost bytes; what the device took
    // ends where its samples stopped.
    failed_ = true;
    untaken_slot_ = base_slot_ + static_cast<std::int64_t>(std::min(taken, count));
    base_slot_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
    reads_.clear();
    report_("the FT232R " + name_ + " failed (" + error +
            "); was the cable unplugged? The run is stopped");
    if (may_stop) throw RunStop{exit_status::port_fault};
    return;
  }
  counts_.bytes += count;
  const std::int64_t end = base_slot_ + static_cast<std::int64_t>(count);
  std::erase_if(reads_, [&](const PendingRead& read) {
    if (read.slot >= end) return false;
    *read.level = wiring_.data_in_of(samples_[static_cast<std::size_t>(read.slot - base_slot_)]);
    return true;
  });
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count));
  base_slot_ = end;
}

// The pins hold their levels while nothing is written. The wait counts
// from the moment the last chunk's samples are back, when its bytes have
// surely all been applied; a stop signal ends the run before the lines move.
void FtdiStream::host_wait(std::uint64_t us, bool may_stop) {
  flush(may_stop);
  if (failed_) return;
  ++counts_.host_waits;
  counts_.host_wait_us += us;
  const std::int64_t wanted_ns = static_cast<std::int64_t>(us) * 1000;
  const std::int64_t event_ns = slot_ns(last_event_slot_);
  waited_ns_ += std::max<std::int64_t>(0, event_ns + wanted_ns - slot_ns(next_slot()));
  const std::int64_t deadline = clock_.now_ns() + wanted_ns;
  while (clock_.now_ns() < deadline) {
    clock_.sleep_until_ns(deadline);
    if (may_stop) stop_if_signalled();
  }
}

std::uint64_t FtdiStream::now_us() {
  const std::int64_t ns =
      owed_us_ >= timing_.host_wait_from_us
          ? slot_ns(last_event_slot_) + static_cast<std::int64_t>(owed_us_) * 1000
          : slot_ns(std::max(last_event_slot_ + gap_slots(owed_us_), next_slot()));
  return static_cast<std::uint64_t>(ns / 1000);
}

std::uint64_t FtdiStream::untaken_from_us() {
  return static_cast<std::uint64_t>(slot_ns(failed_ ? untaken_slot_ : base_slot_) / 1000);
}

bool FtdiStream::close() {
  if (closed_) return true;
  const bool failed_before = failed_;
  if (!failed_) {
    // Whatever the run left in the stream goes out, then the lines go off
    // with Vpp first; the delay after the last event is part of the run too.
    reads_.clear();
    // A chunk dropped by a stop may have put its lines on already.
    const LineState latched = wiring_.lines_of(latch_);
    lines_ = LineState{lines_.clock || latched.clock, lines_.data || latched.data,
                       lines_.vpp || latched.vpp};
    if (lines_.vpp) {
      lines_.vpp = false;
      change(wiring_.byte_for(lines_), false);
    }
    if (!failed_ && !(lines_ == LineState{})) {
      lines_ = LineState{};
      change(wiring_.byte_for(lines_), false);
    }
    if (!failed_ && owed_us_ > 0) change(latch_, false);
    if (!failed_) flush(false);
  }
  closed_ = true;
  std::string error;
  const bool released = transport_->release(error);
  if (!released && !failed_before && !failed_) {
    report_("the FT232R " + name_ + " was not fully restored (" + error + ")");
  }
  return released && !failed_;
}

}  // namespace mova
