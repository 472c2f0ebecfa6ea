// The FT232R in synchronous bit-bang mode, through the libftdi calls: opened
// by a description string, entered so that no line moves to ON, and handed
// back to the UART at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "port/ftdi_calls.h"
#include "port/ftdi_transport.h"
#include "port/ftdi_wiring.h"
#include "port/realtime_pacer.h"

namespace mova {

// The rate given to ftdi_set_baudrate once the bit-bang mode is set (libftdi
// multiplies it by 4 then). The sources put the FT232R's sync byte rate
// between 0.8 and 16 times that figure; the stream counts every delay at
// the fastest, 16 x 15,625 = 250,000 bytes a second (4 us a byte), so no
// delay is ever shorter than the programs ask. A faster rate would only
// add bytes, and more bytes mean more exchanges: a 10 us bit time is 3
// bytes here, and a whole chip takes about three exchanges per word (at
// 2 us a byte, five). A slower one rounds the short delays up by more.
inline constexpr int ftdi_rate_argument = 15'625;
inline constexpr std::int64_t ftdi_byte_ns = 4'000;
// The samples come back in 64-byte USB packets of 2 status bytes and up to
// 62 samples; a packet that is not full waits for the latency timer (1 ms)
// before it leaves. So every exchange is a whole number of packets' worth of
// bytes, and each bulk read asks for exactly those packets: it ends with the
// last full one instead of waiting for a short one.
inline constexpr std::size_t ftdi_packet_samples = 62;
inline constexpr int ftdi_packet_bytes = 64;
// Bytes per exchange at most: six packets. The chip holds at most 384 bytes
// that the host has not read back (the 128-byte transmit FIFO in front of the
// 256-byte receive FIFO): beyond that, sync mode stalls. The samples are read
// while the bytes go out, so a chunk this long never has to wait on a full FIFO.
inline constexpr std::size_t ftdi_chunk_bytes = 6 * ftdi_packet_samples;
// No sample for this long means the stream has stalled: a read that has
// nothing answers within the 1 ms latency timer, a USB transfer takes about
// a millisecond, and a chunk's bytes take well under one.
inline constexpr std::int64_t ftdi_stall_ns = 2'000'000'000;

class FtdiDevice : public FtdiTransport {
 public:
  // Opens the device the description names (libftdi's d:BUS/DEV,
  // i:VID:PID, i:VID:PID:INDEX, s:VID:PID:SERIAL; empty: the first
  // 0403:6001), with its latency timer at 1 ms, and enters synchronous
  // bit-bang mode with every pin an input until the all-off byte is loaded.
  // The pins are read back then: a wiring under which they do not read all
  // off, or the data line ON, is refused before Vpp can rise. Returns
  // nullptr with error set to one sentence when the device cannot serve;
  // what was done is undone then. A stall is timed on clock.
  static std::unique_ptr<FtdiDevice> open(std::unique_ptr<FtdiCalls> calls,
                                          const std::string& description, const FtdiWiring& wiring,
                                          PacerClock& clock, std::string& error);
  ~FtdiDevice() override;
  FtdiDevice(const FtdiDevice&) = delete;
  FtdiDevice& operator=(const FtdiDevice&) = delete;

  bool exchange(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> samples,
                std::size_t& taken, std::string& error) override;
  // Whatever the device still holds of the stream is purged first, so that
  // none of it can leave later; then the lines go off and are read back, the
  // buffers are purged again and the pins handed back.
  bool release(std::string& error) override;

 private:
  FtdiDevice(std::unique_ptr<FtdiCalls> calls, const FtdiWiring& wiring, PacerClock& clock);
  std::string failure(const char* call, int code);
  bool exchange(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> samples,
                std::string& error);

  std::unique_ptr<FtdiCalls> calls_;
  FtdiWiring wiring_;
  PacerClock& clock_;
  int read_chunk_ = 0;  // what the bulk reads ask for now (0: libftdi's own)
  bool outputs_on_ = false;  // the bit-bang mask has made the outputs drive
  bool released_ = false;
};

}  // namespace mova
