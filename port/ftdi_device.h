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

namespace mova {

// The rate given to ftdi_set_baudrate once the bit-bang mode is set (libftdi
// multiplies it by 4 then). The sources put the FT232R's sync byte rate
// between 0.8 and 16 times that figure; the stream counts every delay at
// the fastest, 16 x 31,250 = 500,000 bytes a second (2 us a byte), so no
// delay is ever shorter than the programs ask. A faster rate would only
// add bytes: a 10 us bit time is 5 bytes here, and the stream of a whole
// chip fits in about five exchanges per word.
inline constexpr int ftdi_rate_argument = 31'250;
inline constexpr std::int64_t ftdi_byte_ns = 2'000;
// Bytes per exchange. The chip holds at most 384 bytes that the host has
// not read back (the 128-byte transmit FIFO in front of the 256-byte
// receive FIFO): beyond that, sync mode stalls. The samples are read while
// the bytes go out, so a chunk this long never has to wait on a full FIFO.
inline constexpr std::size_t ftdi_chunk_bytes = 384;

class FtdiDevice : public FtdiTransport {
 public:
  // Opens the device the description names (libftdi's d:BUS/DEV,
  // i:VID:PID, i:VID:PID:INDEX, s:VID:PID:SERIAL; empty: the first
  // 0403:6001), with its latency timer at 1 ms, and enters synchronous
  // bit-bang mode with every pin an input until the all-off byte is loaded.
  // Returns nullptr with error set to one sentence when the device cannot
  // serve; what was done is undone then.
  static std::unique_ptr<FtdiDevice> open(std::unique_ptr<FtdiCalls> calls,
                                          const std::string& description, const FtdiWiring& wiring,
                                          std::string& error);
  ~FtdiDevice() override;
  FtdiDevice(const FtdiDevice&) = delete;
  FtdiDevice& operator=(const FtdiDevice&) = delete;

  bool exchange(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> samples,
                std::string& error) override;
  bool release(std::string& error) override;

 private:
  FtdiDevice(std::unique_ptr<FtdiCalls> calls, const FtdiWiring& wiring);
  std::string failure(const char* call, int code);

  std::unique_ptr<FtdiCalls> calls_;
  FtdiWiring wiring_;
  bool outputs_on_ = false;  // the bit-bang mask has made the outputs drive
  bool released_ = false;
};

}  // namespace mova
