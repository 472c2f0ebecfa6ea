// A simulated FT232R on an RS-232 cable (or a bare board), answering the
// libftdi calls of the FT232R backend and driving a simulated programmer pin
// by pin.
//
// Synchronous bit-bang as the chip does it: each byte's sample is taken
// just before the byte is applied, one byte per byte time at the fastest
// rate the sources allow (4 x the baud rate libftdi programs, which is 4 x
// the argument when the rate is set after the bit-bang mode, as the divider
// of 3 MHz makes it; a rate it cannot make within 5 % is refused), and the
// stream stops while 256 samples wait unread (and a write does not complete
// while more than the 128 bytes of the transmit FIFO wait behind them).
// Outside bit-bang mode, and on pins that are no outputs, the pins sit high
// (the UART's idle levels, the pull-ups). Entering bit-bang with outputs
// enabled drives them from a latch that starts at 0x00, as one report saw
// the real chip do.
//
// The samples travel back as the USB device sends them: in 64-byte packets
// of 2 status bytes and up to 62 samples. A full packet leaves as soon as
// its 62 samples are in; a packet that is not full leaves only when the
// latency timer runs out, counted from the last packet sent or, when later,
// from the moment its oldest sample came in (16 ms until the host sets it). A bulk read of libftdi's read chunk size ends when the
// chunk is full or a packet shorter than 64 bytes arrives. Each USB
// transfer costs a fixed time on the clock: a write's bytes reach the chip
// that long after it was submitted, and a read ends no sooner than that
// after it began (the read runs while the write goes out).
//
// It checks what the wires do: Vpp must never rise with clock or data ON,
// no mode change may move a line to ON, and no byte of the stream may leave
// as serial data once the pins are the UART's again. Each breach is told as
// a line "ft232r: ..." and counted.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "port/ftdi_calls.h"
#include "port/ftdi_wiring.h"
#include "port/line_backend.h"
#include "port/realtime_pacer.h"

namespace mova::sim {

// What one USB transfer costs on the simulated clock unless a setting says.
inline constexpr std::int64_t ft232r_transfer_ns = 1'000'000;

class Ft232r : public FtdiCalls, public PacerClock {
 public:
  // The programmer stays the caller's; message takes every line told.
  Ft232r(LineBackend& programmer, const FtdiWiring& wiring,
         std::function<void(const std::string&)> message,
         std::int64_t transfer_ns = ft232r_transfer_ns);

  int open(const std::string& description) override;
  bool is_ft232r() override { return true; }
  int set_latency_timer(std::uint8_t milliseconds) override;
  int set_read_chunk(int bytes) override;
  int set_bitmode(std::uint8_t output_mask, std::uint8_t mode) override;
  int set_baudrate(int rate) override;
  int flush_buffers() override;
  int write_submit(const std::uint8_t* bytes, int size) override;
  int write_done() override;
  int read(std::uint8_t* samples, int size) override;
  int close() override;
  std::string error_text() override { return error_; }

  // The simulated time: bytes at their byte time, USB transfers, the
  // latency timer, and the host's sleeps.
  std::int64_t now_ns() override { return now_ns_; }
  void sleep_until_ns(std::int64_t deadline_ns) override;

  // The cable is pulled out as the n-th write is submitted: that call and
  // every later one fail as libftdi's do on a device that is gone.
  void unplug_at_write(std::uint64_t n) { unplug_at_write_ = n; }
  // From the n-th write on, the chip takes the bytes but applies none: its
  // samples stop coming back.
  void stall_at_write(std::uint64_t n) { stall_at_write_ = n; }

  std::uint64_t breaches() const { return breaches_; }
  std::uint64_t bytes_applied() const { return bytes_applied_; }
  std::int64_t byte_ns() const { return byte_ns_; }
  // USB transfers so far (each write, each bulk read), and the time reads
  // spent waiting for the latency timer.
  std::uint64_t transfers() const { return transfers_; }
  std::int64_t latency_wait_ns() const { return latency_wait_ns_; }

 private:
  int fail(int code, const std::string& text);
  std::uint8_t pins() const;
  void pins_changed(bool by_stream);
  bool can_apply() const;
  void apply_byte();
  void advance_to(std::int64_t ns);
  void breach(const std::string& what);
  void bulk_read(std::deque<std::uint8_t>& into);

  LineBackend& programmer_;
  FtdiWiring wiring_;
  std::function<void(const std::string&)> message_;
  std::int64_t transfer_ns_;
  bool opened_ = false;
  bool bitbang_ = false;
  std::uint8_t mask_ = 0;
  std::uint8_t latch_ = 0x00;
  std::int64_t byte_ns_;
  std::int64_t latency_ns_ = 16'000'000;
  int read_chunk_ = 4096;
  std::int64_t now_ns_ = 0;
  std::int64_t next_byte_ns_ = 0;  // when the next byte of the stream can be applied
  std::int64_t last_packet_ns_ = 0;
  std::int64_t first_waiting_ns_ = 0;  // when the oldest sample not yet sent came in
  std::deque<std::uint8_t> transmit_;  // bytes taken from the host, not yet applied
  std::deque<std::uint8_t> receive_;   // samples not yet sent to the host
  std::deque<std::uint8_t> received_;  // samples sent but not yet asked for (libftdi's buffer)
  int submitted_ = -1;
  std::int64_t submitted_ns_ = 0;
  LineState lines_{};
  std::uint64_t breaches_ = 0;
  std::uint64_t bytes_applied_ = 0;
  std::uint64_t transfers_ = 0;
  std::int64_t latency_wait_ns_ = 0;
  std::uint64_t writes_ = 0;
  std::uint64_t unplug_at_write_ = 0;  // 0: never
  std::uint64_t stall_at_write_ = 0;   // 0: never
  bool unplugged_ = false;
  bool stalled_ = false;
  std::string error_;
};

}  // namespace mova::sim
