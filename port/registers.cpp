#include "port/registers.h"

#include "core/run_stop.h"

namespace mova {

namespace {
constexpr std::uint8_t dtr_bit = 0x02;
constexpr std::uint8_t sbrk_bit = 0x08;
constexpr std::uint8_t rts_bit = 0x20;
constexpr std::uint8_t internal_reset_bit = 0x40;
}  // namespace

void Registers::out(std::uint16_t port, std::uint8_t value) {
  stop_if_signalled();
  if (port != command_port) return;
  switch (expect_) {
    case Expect::command:
      take_command(value);
      break;
    case Expect::mode:
      take_mode(value);
      break;
    case Expect::first_sync:
      expect_ = Expect::second_sync;
      break;
    case Expect::second_sync:
      expect_ = Expect::command;
      break;
  }
}

void Registers::take_command(std::uint8_t value) {
  LineState next;
  if ((value & internal_reset_bit) != 0) {
    // Internal reset: the command register clears and the next byte is a mode byte.
    expect_ = Expect::mode;
  } else {
    next.clock = (value & rts_bit) != 0;
    next.data = (value & dtr_bit) != 0;
    next.vpp = (value & sbrk_bit) != 0;
  }
  if (next == lines_) return;
  lines_ = next;
  if (backend_ != nullptr) backend_->set_lines(lines_);
}

// Mode byte: the low two bits 00 select synchronous mode, which is followed by
// one sync character (bit 7 set) or two (bit 7 clear). A mode byte and sync
// characters never change a line.
void Registers::take_mode(std::uint8_t value) {
  if ((value & 0x03) != 0) {
    expect_ = Expect::command;
  } else {
    expect_ = (value & 0x80) != 0 ? Expect::second_sync : Expect::first_sync;
  }
}

std::uint8_t Registers::in(std::uint16_t port) {
  stop_if_signalled();
  if (port != system_port_b) return 0xFF;
  const bool cts_on = backend_ != nullptr && backend_->read_data_in();
  return cts_on ? static_cast<std::uint8_t>(0xFF & ~cts_off_bit) : 0xFF;
}

void Registers::in_later(std::uint16_t port, std::uint8_t* value) {
  stop_if_signalled();
  if (port != system_port_b || backend_ == nullptr) {
    *value = in(port);
    return;
  }
  if (pending_count_ == pending_.size()) settle_reads();
  PendingRead& read = pending_[pending_count_++];
  read.value = value;
  backend_->read_data_in_later(&read.cts_on);
}

void Registers::settle_reads() {
  if (pending_count_ == 0) return;
  if (backend_ != nullptr) backend_->settle_reads();
  for (std::size_t i = 0; i < pending_count_; ++i) {
    *pending_[i].value = pending_[i].cts_on ? static_cast<std::uint8_t>(0xFF & ~cts_off_bit) : 0xFF;
  }
  pending_count_ = 0;
}

void Registers::delay_iteration() {
  stop_if_signalled();
  if (backend_ != nullptr) backend_->delay_iteration();
}

}  // namespace mova
