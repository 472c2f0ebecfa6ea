// The libftdi calls the FT232R backend makes, behind one small interface:
// port/ftdi_library.cpp passes them to libftdi1, the simulated FT232R
// answers them in tests, and a test's fake fails at the call it chooses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace mova {

// ftdi_set_bitmode's modes (libftdi's BITMODE_RESET and BITMODE_SYNCBB).
inline constexpr std::uint8_t ftdi_mode_uart = 0x00;
inline constexpr std::uint8_t ftdi_mode_sync_bitbang = 0x04;

// Every call returns what libftdi returns: 0 (or a count) on success, a
// negative code on failure, whose text error_text() then gives, except after
// write_submit and write_done: libftdi sets no text when they fail, so the
// text is whatever an earlier call left.
class FtdiCalls {
 public:
  virtual ~FtdiCalls() = default;
  // ftdi_new and ftdi_usb_open_string, or the first 0403:6001 when the
  // description is empty. The kernel's serial driver is detached from the
  // device, and re-attached when it is closed where the library can.
  virtual int open(const std::string& description) = 0;
  // Whether the opened device is an FT232R (libftdi's TYPE_R, from its
  // bcdDevice).
  virtual bool is_ft232r() = 0;
  virtual int set_latency_timer(std::uint8_t milliseconds) = 0;
  // ftdi_read_data_set_chunksize: the bytes one bulk read asks for, status
  // bytes included (a multiple of the 64-byte packet).
  virtual int set_read_chunk(int bytes) = 0;
  virtual int set_bitmode(std::uint8_t output_mask, std::uint8_t mode) = 0;
  virtual int set_baudrate(int rate) = 0;
  // ftdi_tcioflush: both FIFOs emptied.
  virtual int flush_buffers() = 0;
  // ftdi_write_data_submit: the bytes go out while the samples are read.
  virtual int write_submit(const std::uint8_t* bytes, int size) = 0;
  // ftdi_transfer_data_done of the submitted write: the bytes written.
  virtual int write_done() = 0;
  // ftdi_read_data: up to size samples; 0 when none has arrived yet.
  virtual int read(std::uint8_t* samples, int size) = 0;
  // ftdi_usb_close and ftdi_free; later calls do nothing.
  virtual int close() = 0;
  virtual std::string error_text() = 0;
};

// libftdi1's calls, or nullptr with error set when this build has no libftdi.
std::unique_ptr<FtdiCalls> libftdi_calls(std::string& error);

}  // namespace mova
