#include "sim/serial_decoder.h"

#include <string>

namespace mova::sim {

namespace {
constexpr int command_bits = 6;
constexpr int frame_clocks = 16;
constexpr int first_driven_clock = 2;
constexpr int released_clock = 16;
// The least time between the last clock of a command and the first clock of
// its frame, and between two commands.
constexpr std::uint64_t min_gap_us = 1;
}  // namespace

SerialDecoder::SerialDecoder(CommandSet& commands, ViolationLog& violations, NoteLog& notes,
                             std::uint32_t hold_us)
    : commands_(commands), violations_(violations), notes_(notes), hold_us_(hold_us) {}

// Pins that change in one write change at the same instant. A Vpp edge is
// taken alone: the chip leaves the mode on a fall whatever the other pins
// do, and judges a rise by the level CLOCK and DATA have at that instant.
void SerialDecoder::on_pins(std::uint64_t time_us, const Pins& pins) {
  const Pins before = pins_;
  pins_ = pins;
  if (pins.vpp != before.vpp) {
    if (pins.vpp) {
      vpp_rose(time_us, pins);
    } else {
      vpp_fell(time_us);
    }
    return;
  }
  if (!in_mode_) return;
  const bool data_moved = pins.data != before.data;
  if (pins.clock == before.clock) {
    if (data_moved) data_moved_alone(time_us);
    return;
  }
  if (awaiting_first_clock_) {
    awaiting_first_clock_ = false;
    const std::uint64_t after = time_us - entered_at_;
    if (after < hold_us_) {
      violations_.note(time_us, "clock edge " + std::to_string(after) +
                                    " us after Vpp rose (hold time " + std::to_string(hold_us_) +
                                    " us)");
    }
  }
  if (pins.clock) {
    if (data_moved) data_moved_at_ = time_us;  // the chip latches on the other edge
    clock_rose(time_us);
    return;
  }
  const char* latching = latching_exchange();
  if (latching != nullptr && (data_moved || data_moved_at_ == time_us)) {
    violations_.note(time_us, setup_hold_text(latching));
  }
  if (data_moved) data_moved_at_ = time_us;
  if (latching != nullptr) {
    latched_at_ = time_us;
    latched_in_ = latching;
  }
  clock_fell(time_us, before.data);  // the level held while the clock was high
}

// The chip takes DATA in on the falling clocks of commands and input frames;
// a read frame's falling clocks latch nothing. Null when this fall latches nothing.
const char* SerialDecoder::latching_exchange() const {
  if (phase_ == Phase::command) return "a command";
  return frame_ == Frame::data_in ? "a data frame" : nullptr;
}

std::string SerialDecoder::setup_hold_text(const char* exchange) {
  return std::string("DATA changed at the same instant as CLOCK fell in ") + exchange +
         " (setup and hold time 100 ns each)";
}

void SerialDecoder::data_moved_alone(std::uint64_t time_us) {
  data_moved_at_ = time_us;
  if (latched_at_ == time_us) violations_.note(time_us, setup_hold_text(latched_in_));
}

void SerialDecoder::vpp_rose(std::uint64_t time_us, const Pins& pins) {
  if (pins.clock || pins.data) {
    const char* high = pins.clock && pins.data ? "CLOCK and DATA" : pins.clock ? "CLOCK" : "DATA";
    notes_.note(time_us,
                std::string("Vpp rose with ") + high + " high; programming mode not entered");
    return;
  }
  in_mode_ = true;
  awaiting_first_clock_ = true;
  entered_at_ = time_us;
  data_moved_at_.reset();
  latched_at_.reset();
  reset_exchange();
  exchange_end_.reset();
  commands_.entered(time_us);
}

void SerialDecoder::vpp_fell(std::uint64_t time_us) {
  if (!in_mode_) return;
  in_mode_ = false;
  awaiting_first_clock_ = false;
  reset_exchange();
  commands_.left(time_us);
}

void SerialDecoder::reset_exchange() {
  phase_ = Phase::command;
  bits_ = 0;
  rises_ = 0;
  shift_ = 0;
  frame_ = Frame::none;
}

void SerialDecoder::check_gap(std::uint64_t time_us, std::uint64_t since, const char* what,
                              const char* after) {
  const std::uint64_t gap = time_us - since;
  if (gap < min_gap_us) {
    violations_.note(time_us, std::string(what) + " began " + std::to_string(gap) + " us after " +
                                  after + " (at least " + std::to_string(min_gap_us) + " us)");
  }
}

void SerialDecoder::clock_rose(std::uint64_t time_us) {
  if (phase_ == Phase::command) {
    if (bits_ == 0) {
      if (exchange_end_) check_gap(time_us, *exchange_end_, "command", "the previous one");
      commands_.command_starting(time_us);
    }
    return;
  }
  if (rises_ == 0) check_gap(time_us, command_end_, "data frame", "its command");
  ++rises_;
}

void SerialDecoder::clock_fell(std::uint64_t time_us, bool bit) {
  const std::uint16_t value = bit ? 1 : 0;
  if (phase_ == Phase::command) {
    shift_ = static_cast<std::uint16_t>(shift_ | (value << bits_));
    if (++bits_ < command_bits) return;
    code_ = static_cast<std::uint8_t>(shift_);
    bits_ = 0;
    shift_ = 0;
    frame_ = commands_.frame_of(code_);
    commands_.command(code_, time_us);
    if (frame_ == Frame::none) {
      exchange_end_ = time_us;
      return;
    }
    phase_ = Phase::frame;
    rises_ = 0;
    command_end_ = time_us;
    if (frame_ == Frame::data_out) out_word_ = commands_.read(code_, time_us) & 0x3FFF;
    return;
  }
  if (frame_ == Frame::data_in) shift_ = static_cast<std::uint16_t>(shift_ | (value << bits_));
  if (++bits_ < frame_clocks) return;
  if (frame_ == Frame::data_in) {
    commands_.loaded(code_, static_cast<std::uint16_t>((shift_ >> 1) & 0x3FFF), time_us);
  }
  reset_exchange();
  exchange_end_ = time_us;
}

std::optional<bool> SerialDecoder::driven_data() const {
  if (!in_mode_ || phase_ != Phase::frame || frame_ != Frame::data_out) return std::nullopt;
  if (rises_ < first_driven_clock || rises_ >= released_clock) return std::nullopt;
  return ((out_word_ >> (rises_ - first_driven_clock)) & 1) != 0;
}

}  // namespace mova::sim
