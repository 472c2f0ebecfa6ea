// A simulated FT232R on an RS-232 cable (or a bare board), answering the
// libftdi calls of the FT232R backend and driving a simulated programmer pin
// by pin.
//
// Synchronous bit-bang as the chip does it: each byte's sample is taken
// just before the byte is applied, one byte per byte time at the fastest
// rate the sources allow (4 x the baud rate libftdi programs, which is 4 x
// the argument when the rate is set after the bit-bang mode), and the
// stream stops while 256 samples wait unread (and a write does not complete
// while more than the 128 bytes of the transmit FIFO wait behind them). Outside bit-bang mode, and
// on pins that are no outputs, the pins sit high (the UART's idle levels, the pull-ups). Entering
// bit-bang with outputs enabled drives them from a latch that starts at 0x00, as one report saw the
// real chip do.
//
// It checks what the wires do: Vpp must never rise with clock or data ON,
// and no mode change may move a line to ON. Each breach is told as a line
// "ft232r: ..." and counted.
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

class Ft232r : public FtdiCalls, public PacerClock {
 public:
  // The programmer stays the caller's; message takes every line told.
  Ft232r(LineBackend& programmer, const FtdiWiring& wiring,
         std::function<void(const std::string&)> message);

  int open(const std::string& description) override;
  bool is_ft232r() override { return true; }
  int set_latency_timer(std::uint8_t milliseconds) override;
  int set_bitmode(std::uint8_t output_mask, std::uint8_t mode) override;
  int set_baudrate(int rate) override;
  int flush_buffers() override;
  int write_submit(const std::uint8_t* bytes, int size) override;
  int write_done() override;
  int read(std::uint8_t* samples, int size) override;
  int close() override;
  std::string error_text() override { return error_; }

  // The simulated time: bytes at their byte time, and the host's sleeps.
  std::int64_t now_ns() override { return now_ns_; }
  void sleep_until_ns(std::int64_t deadline_ns) override;

  // The cable is pulled out as the n-th write is submitted: that call and
  // every later one fail as libftdi's do on a device that is gone.
  void unplug_at_write(std::uint64_t n) { unplug_at_write_ = n; }

  std::uint64_t breaches() const { return breaches_; }
  std::uint64_t bytes_applied() const { return bytes_applied_; }
  std::int64_t byte_ns() const { return byte_ns_; }

 private:
  int fail(int code, const std::string& text);
  std::uint8_t pins() const;
  void pins_changed(bool by_stream);
  void run_stream();
  void advance(std::int64_t ns);
  void breach(const std::string& what);

  LineBackend& programmer_;
  FtdiWiring wiring_;
  std::function<void(const std::string&)> message_;
  bool opened_ = false;
  bool bitbang_ = false;
  std::uint8_t mask_ = 0;
  std::uint8_t latch_ = 0x00;
  std::int64_t byte_ns_;
  std::int64_t now_ns_ = 0;
  std::deque<std::uint8_t> transmit_;  // the submitted write, not yet applied
  std::deque<std::uint8_t> receive_;   // samples not yet read
  int submitted_ = -1;
  LineState lines_{};
  std::uint64_t breaches_ = 0;
  std::uint64_t bytes_applied_ = 0;
  std::uint64_t writes_ = 0;
  std::uint64_t unplug_at_write_ = 0;  // 0: never
  bool unplugged_ = false;
  std::string error_;
};

}  // namespace mova::sim
