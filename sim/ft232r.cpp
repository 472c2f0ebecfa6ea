#include "sim/ft232r.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace mova::sim {

namespace {

constexpr std::size_t receive_fifo = 256;
constexpr std::size_t transmit_fifo = 128;
constexpr int packet_bytes = 64;
constexpr int status_bytes = 2;
constexpr std::size_t packet_samples = packet_bytes - status_bytes;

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

// What a control call on a device that is gone gives back.
constexpr const char* gone = "the USB control transfer failed: no such device";

}  // namespace

// libftdi's open sets 9600 baud.
Ft232r::Ft232r(LineBackend& programmer, const FtdiWiring& wiring,
               std::function<void(const std::string&)> message, std::int64_t transfer_ns)
    : programmer_(programmer),
      wiring_(wiring),
      message_(std::move(message)),
      transfer_ns_(transfer_ns),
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

bool Ft232r::can_apply() const {
  return bitbang_ && !stalled_ && !transmit_.empty() && receive_.size() < receive_fifo;
}

// The programmer's clock follows the cable's, so that its timing checks see
// each change when the cable makes it.
void Ft232r::apply_byte() {
  while (static_cast<std::int64_t>(programmer_.now_us()) * 1000 < next_byte_ns_) {
    programmer_.delay_iteration();
  }
  if (receive_.empty()) first_waiting_ns_ = next_byte_ns_;
  receive_.push_back(pins());
  latch_ = transmit_.front();
  transmit_.pop_front();
  ++bytes_applied_;
  next_byte_ns_ += byte_ns_;
  pins_changed(true);
}

// Time passes; the stream applies every byte whose time comes before ns.
void Ft232r::advance_to(std::int64_t ns) {
  try {
    while (can_apply() && next_byte_ns_ <= ns) apply_byte();
  } catch (...) {
    // The programmer stopped the run (a strict violation): what was still
    // on its way is dropped with the transfer, and the device serves the
    // lines-off that follows.
    transmit_.clear();
    receive_.clear();
    received_.clear();
    submitted_ = -1;
    next_byte_ns_ = std::max(next_byte_ns_, now_ns_);
    throw;
  }
  if (ns > now_ns_) now_ns_ = ns;
  if (!can_apply()) next_byte_ns_ = std::max(next_byte_ns_, now_ns_);
  while (static_cast<std::int64_t>(programmer_.now_us()) * 1000 < now_ns_) {
    programmer_.delay_iteration();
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
  if (unplugged_ || !opened_) return fail(-2, gone);
  if (milliseconds < 1) return fail(-1, "latency timer out of range (1-255 ms)");
  latency_ns_ = std::int64_t{milliseconds} * 1'000'000;
  return 0;
}

int Ft232r::set_read_chunk(int bytes) {
  if (bytes < packet_bytes) return fail(-1, "read chunk smaller than a packet");
  read_chunk_ = bytes;
  return 0;
}

int Ft232r::set_bitmode(std::uint8_t output_mask, std::uint8_t mode) {
  if (unplugged_ || !opened_) return fail(-1, gone);
  if (mode != ftdi_mode_uart && mode != ftdi_mode_sync_bitbang) {
    return fail(-1, "the simulated FT232R knows only the UART and sync bit-bang modes");
  }
  if (mode == ftdi_mode_uart && !transmit_.empty()) {
    // The UART sends what the FIFO still holds; every start bit is a space
    // on TxD.
    breach(std::to_string(transmit_.size()) +
           " bytes of the stream went out as serial data after bit-bang mode ended");
    transmit_.clear();
  }
  bitbang_ = mode == ftdi_mode_sync_bitbang;
  mask_ = bitbang_ ? output_mask : 0;
  pins_changed(false);
  return 0;
}

int Ft232r::set_baudrate(int rate) {
  if (unplugged_ || !opened_) return fail(-2, gone);
  // libftdi multiplies a bit-bang rate by 4; the divisor tops out at 3 MBd.
  const std::int64_t baud = bitbang_ ? 4 * static_cast<std::int64_t>(rate) : rate;
  if (rate <= 0 || baud > 3'000'000) return fail(-1, "baud rate out of range");
  // The chip divides 3 MHz in eighths from a divisor of 2 up, and below
  // that by 1 or 1.5 only; libftdi refuses a rate that comes out more than
  // 5 % off, and the chip runs at the rate it comes out at.
  std::int64_t eighths = (24'000'000 + baud / 2) / baud;
  if (eighths < 16) eighths = eighths < 10 ? 8 : 12;
  const std::int64_t made = 24'000'000 / eighths;
  if (std::abs(made - baud) * 20 > baud) return fail(-1, "baud rate off by more than 5 %");
  byte_ns_ = byte_ns_at(made);
  return 0;
}

int Ft232r::flush_buffers() {
  if (unplugged_ || !opened_) return fail(-1, gone);
  transmit_.clear();
  receive_.clear();
  received_.clear();
  return 0;
}

int Ft232r::write_submit(const std::uint8_t* bytes, int size) {
  ++writes_;
  if (!unplugged_ && unplug_at_write_ != 0 && writes_ >= unplug_at_write_) {
    // Unpowered, the cable drives no line: the programmer sees them all off.
    unplugged_ = true;
    if (!(lines_ == LineState{})) {
      lines_ = LineState{};
      programmer_.set_lines(lines_);
    }
  }
  if (stall_at_write_ != 0 && writes_ >= stall_at_write_) stalled_ = true;
  // libftdi sets no error text when a submit fails: the last one stays.
  if (unplugged_ || !opened_) return -1;
  if (!bitbang_) return fail(-1, "the simulated FT232R sends no serial data");
  if (submitted_ >= 0) return fail(-1, "a write is already in flight");
  ++transfers_;
  transmit_.insert(transmit_.end(), bytes, bytes + size);
  submitted_ = size;
  submitted_ns_ = now_ns_;
  next_byte_ns_ = std::max(next_byte_ns_, now_ns_ + transfer_ns_);
  return 0;
}

int Ft232r::write_done() {
  // libftdi sets no error text when the transfer fails either.
  if (unplugged_) return -1;
  const int size = submitted_;
  submitted_ = -1;
  if (size < 0) return fail(-1, "no write in flight");
  advance_to(submitted_ns_ + transfer_ns_);
  // The transfer ends once its last bytes are in the transmit FIFO.
  while (transmit_.size() > transmit_fifo && can_apply()) advance_to(next_byte_ns_);
  if (transmit_.size() > transmit_fifo) {
    // Nobody read the samples: the stream stalled with the transmit FIFO
    // full, and the transfer timed out.
    advance_to(now_ns_ + 5'000'000'000);
    return -1;
  }
  return size;
}

// One bulk transfer of the read chunk: full packets as their samples come
// in, until the chunk is full or the latency timer sends a short one.
void Ft232r::bulk_read(std::deque<std::uint8_t>& into) {
  ++transfers_;
  const std::int64_t began = now_ns_;
  int usb_bytes = 0;
  for (;;) {
    if (receive_.size() >= packet_samples) {
      into.insert(into.end(), receive_.begin(), receive_.begin() + packet_samples);
      receive_.erase(receive_.begin(), receive_.begin() + packet_samples);
      last_packet_ns_ = now_ns_;
      usb_bytes += packet_bytes;
      if (usb_bytes + packet_bytes > read_chunk_) break;
      continue;
    }
    // The timer runs from the last packet sent, or from when the first
    // sample still waiting came in, whichever is later: no sample waits
    // longer than the latency time once the host asks.
    const std::int64_t expiry =
        (receive_.empty() ? last_packet_ns_ : std::max(last_packet_ns_, first_waiting_ns_)) +
        latency_ns_;
    if (now_ns_ >= expiry) {
      into.insert(into.end(), receive_.begin(), receive_.end());
      receive_.clear();
      last_packet_ns_ = now_ns_;
      break;
    }
    const std::int64_t waited_from = now_ns_;
    advance_to(can_apply() ? std::min(next_byte_ns_, expiry) : expiry);
    // The time a packet waited that the stream did not fill.
    if (!can_apply() && now_ns_ == expiry) latency_wait_ns_ += now_ns_ - waited_from;
  }
  advance_to(std::max(now_ns_, began + transfer_ns_));
}

int Ft232r::read(std::uint8_t* samples, int size) {
  if (unplugged_ || !opened_) return fail(-4, "usb bulk read failed: no such device");
  while (static_cast<int>(received_.size()) < size) {
    const std::size_t before = received_.size();
    bulk_read(received_);
    if (received_.size() == before) break;  // status bytes alone: nothing yet
  }
  const int got = std::min(size, static_cast<int>(received_.size()));
  std::copy_n(received_.begin(), got, samples);
  received_.erase(received_.begin(), received_.begin() + got);
  return got;
}

int Ft232r::close() {
  if (!opened_) return 0;
  opened_ = false;
  if (unplugged_) return fail(-1, "releasing the USB interface failed");
  if (lines_.vpp || lines_.clock || lines_.data) {
    breach("the device was released with a line ON (pins " + hex_byte(pins()) + ")");
  }
  return 0;
}

void Ft232r::sleep_until_ns(std::int64_t deadline_ns) {
  advance_to(deadline_ns);
}

}  // namespace mova::sim
