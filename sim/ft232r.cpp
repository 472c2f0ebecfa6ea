#include "sim/ft232r.h"

#include <cstdio>

namespace mova::sim {

namespace {

constexpr std::size_t receive_fifo = 256;
constexpr std::size_t transmit_fifo = 128;

// The sync byte rate at its fastest: four bytes per baud-rate clock of the
// baud rate the chip is given.
std::int64_t byte_ns_at(std::int64_t baud) {
  const std::int64_t bytes_per_s = 4 * baud;
  return (1'000'000'000 + bytes_per_s - 1) / bytes_per_s;
}

std::string hex_byte(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

}  // namespace

// libftdi's open sets 9600 baud.
Ft232r::Ft232r(LineBackend& programmer, const FtdiWiring& wiring,
               std::function<void(const std::string&)> message)
    : programmer_(programmer),
      wiring_(wiring),
      message_(std::move(message)),
      byte_ns_(byte_ns_at(9600)) {
  // Plugged in, the pins are high: a wiring for which high is ON has its
  // lines ON before the program has done anything.
  pins_changed(false);
}

int Ft232r::fail(int code, const std::string& text) {
  error_ = text;
  return code;
}

void Ft232r::breach(const std::string& what) {
  ++breaches_;
  message_("ft232r: at " + std::to_string(now_ns_ / 1000) + " us: " + what);
}

std::uint8_t Ft232r::pins() const {
  std::uint8_t levels = 0xFF;  // UART idle levels and pull-ups
  if (bitbang_) levels = static_cast<std::uint8_t>((latch_ & mask_) | (~mask_ & 0xFF));
  const std::uint8_t in_bit = static_cast<std::uint8_t>(1u << wiring_.data_in.bit);
  // The programmer's data line read back: ON is high on a bare board, 0 through the cable.
  if ((mask_ & in_bit) == 0 || !bitbang_) {
    levels = static_cast<std::uint8_t>(levels & ~in_bit);
    const bool on = programmer_.read_data_in();
    if (on == wiring_.data_in.on_when_high) levels = static_cast<std::uint8_t>(levels | in_bit);
  }
  return levels;
}

void Ft232r::pins_changed(bool by_stream) {
  const LineState next = wiring_.lines_of(pins());
  if (next == lines_) return;
  const LineState before = lines_;
  lines_ = next;
  if (next.vpp && !before.vpp && (next.clock || next.data)) {
    breach("Vpp rose with clock or data ON (pins " + hex_byte(pins()) + ")");
  }
  if (!by_stream && (next.vpp || next.clock || next.data)) {
    breach("a line went ON outside the stream, by a mode change or at plug-in (pins " +
           hex_byte(pins()) + ")");
  }
  programmer_.set_lines(next);
}

void Ft232r::advance(std::int64_t ns) {
  now_ns_ += ns;
  while (static_cast<std::int64_t>(programmer_.now_us()) * 1000 < now_ns_) {
    programmer_.delay_iteration();
  }
}

// One byte per byte time while there is room for its sample.
void Ft232r::run_stream() {
  try {
    while (!transmit_.empty() && receive_.size() < receive_fifo) {
      receive_.push_back(pins());
      latch_ = transmit_.front();
      transmit_.pop_front();
      ++bytes_applied_;
      pins_changed(true);
      advance(byte_ns_);
    }
  } catch (...) {
    // The programmer stopped the run (a strict violation): what was still
    // on its way is dropped with the transfer, and the device serves the
    // lines-off that follows.
    transmit_.clear();
    receive_.clear();
    submitted_ = -1;
    throw;
  }
}

int Ft232r::open(const std::string& description) {
  if (!description.empty() && description != "i:0x0403:0x6001") {
    return fail(-3, "usb device not found");
  }
  opened_ = true;
  error_ = "all fine";
  return 0;
}

int Ft232r::set_latency_timer(std::uint8_t milliseconds) {
  if (unplugged_) return fail(-3, "USB device unavailable");
  if (!opened_) return fail(-3, "USB device unavailable");
  if (milliseconds < 1) return fail(-1, "latency out of range. Only valid for 1-255");
  return 0;
}

int Ft232r::set_bitmode(std::uint8_t output_mask, std::uint8_t mode) {
  if (unplugged_) return fail(-2, "USB device unavailable");
  if (!opened_) return fail(-2, "USB device unavailable");
  if (mode != ftdi_mode_uart && mode != ftdi_mode_sync_bitbang) {
    return fail(-1, "the simulated FT232R knows only the UART and sync bit-bang modes");
  }
  bitbang_ = mode == ftdi_mode_sync_bitbang;
  mask_ = bitbang_ ? output_mask : 0;
  pins_changed(false);
  return 0;
}

int Ft232r::set_baudrate(int rate) {
  if (unplugged_) return fail(-3, "USB device unavailable");
  if (!opened_) return fail(-3, "USB device unavailable");
  // libftdi multiplies a bit-bang rate by 4; the divisor tops out at 3 MBd.
  const std::int64_t baud = bitbang_ ? 4 * static_cast<std::int64_t>(rate) : rate;
  if (rate <= 0 || baud > 3'000'000) return fail(-1, "Silly baudrate <= 0.");
  byte_ns_ = byte_ns_at(baud);
  return 0;
}

int Ft232r::flush_buffers() {
  if (unplugged_) return fail(-3, "USB device unavailable");
  if (!opened_) return fail(-3, "USB device unavailable");
  transmit_.clear();
  receive_.clear();
  return 0;
}

int Ft232r::write_submit(const std::uint8_t* bytes, int size) {
  if (!unplugged_ && unplug_at_write_ != 0 && ++writes_ >= unplug_at_write_) {
    // Unpowered, the cable drives no line: the programmer sees them all off.
    unplugged_ = true;
    if (!(lines_ == LineState{})) {
      lines_ = LineState{};
      programmer_.set_lines(lines_);
    }
  }
  if (unplugged_) return fail(-666, "USB device unavailable");
  if (!opened_) return fail(-666, "USB device unavailable");
  if (!bitbang_) return fail(-1, "the simulated FT232R sends no serial data");
  if (submitted_ >= 0) return fail(-1, "a write is already in flight");
  transmit_.insert(transmit_.end(), bytes, bytes + size);
  submitted_ = size;
  run_stream();
  return 0;
}

int Ft232r::write_done() {
  if (unplugged_) return fail(-666, "USB device unavailable");
  const int size = submitted_;
  submitted_ = -1;
  if (size < 0) return fail(-1, "no write in flight");
  if (transmit_.size() > transmit_fifo) {
    // Nobody read the samples: the stream stalled with the transmit FIFO
    // full, and the transfer timed out.
    transmit_.clear();
    return fail(-1, "usb bulk write failed");
  }
  return size;
}

int Ft232r::read(std::uint8_t* samples, int size) {
  if (unplugged_) return fail(-666, "USB device unavailable");
  if (!opened_) return fail(-666, "USB device unavailable");
  int got = 0;
  while (got < size && !receive_.empty()) {
    samples[got++] = receive_.front();
    receive_.pop_front();
  }
  run_stream();
  return got;
}

int Ft232r::close() {
  if (!opened_) return 0;
  opened_ = false;
  if (unplugged_) return fail(-1, "usb_release failed");
  if (lines_.vpp || lines_.clock || lines_.data) {
    breach("the device was released with a line ON (pins " + hex_byte(pins()) + ")");
  }
  return 0;
}

void Ft232r::sleep_until_ns(std::int64_t deadline_ns) {
  if (deadline_ns > now_ns_) advance(deadline_ns - now_ns_);
}

}  // namespace mova::sim
