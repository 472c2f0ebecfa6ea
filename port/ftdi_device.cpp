#include "port/ftdi_device.h"

#include <array>
#include <cstdio>

namespace mova {

namespace {

// With the latency timer at 1 ms the chip answers a read within about a
// millisecond even when it has nothing; this many empty answers in a row
// (about two seconds) mean the stream has stalled.
constexpr int empty_reads_before_stall = 2000;

std::string hex_byte(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string open_failure(int code, const std::string& description, const std::string& text) {
  const std::string said = " (libftdi: " + text + ")";
  switch (code) {
    case -3:
      return (description.empty() ? std::string("no FT232R found (no USB device 0403:6001)")
                                  : "no USB device matches " + description) +
             said + "; is the cable plugged in?";
    case -4:
    case -8:
      return "cannot open the USB device, most likely for want of permission" + said +
             "; the README gives the udev rule that lets users open it";
    case -5:
      return "the USB device is in use by another program or driver" + said;
    case -11:
      return description +
             " is not a device description libftdi knows: write d:BUS/DEV, i:VID:PID, "
             "i:VID:PID:INDEX or s:VID:PID:SERIAL";
    default:
      return "cannot open the FT232R" + said;
  }
}

}  // namespace

FtdiDevice::FtdiDevice(std::unique_ptr<FtdiCalls> calls, const FtdiWiring& wiring)
    : calls_(std::move(calls)), wiring_(wiring) {}

FtdiDevice::~FtdiDevice() {
  std::string ignored;
  release(ignored);
}

std::string FtdiDevice::failure(const char* call, int code) {
  return std::string(call) + ": " + calls_->error_text() + " (" + std::to_string(code) + ")";
}

std::unique_ptr<FtdiDevice> FtdiDevice::open(std::unique_ptr<FtdiCalls> calls,
                                             const std::string& description,
                                             const FtdiWiring& wiring, std::string& error) {
  if (const int code = calls->open(description); code < 0) {
    error = open_failure(code, description, calls->error_text());
    return nullptr;
  }
  // From here the device's destructor switches the lines off and releases it.
  std::unique_ptr<FtdiDevice> device(new FtdiDevice(std::move(calls), wiring));
  FtdiCalls& c = *device->calls_;
  // Other FTDI chips run bit-bang at other rates for the same setting (the
  // H parts five times as fast as libftdi counts): the delays would come
  // out short. Nothing has been changed on the device yet.
  if (!c.is_ft232r()) {
    error =
        "the USB device is an FTDI chip other than the FT232R; its bit-bang byte rate "
        "differs, and the delays would come out short";
    device->released_ = true;
    c.close();
    return nullptr;
  }
  const auto step = [&](const char* call, int code) {
    if (code >= 0) return true;
    error = "cannot set up the FT232R (" + device->failure(call, code) + ")";
    return false;
  };
  // The samples of a chunk come back within 1 ms instead of the default 16.
  if (!step("ftdi_set_latency_timer", c.set_latency_timer(1))) return nullptr;
  // Every pin an input first: the chip's pull-ups hold them high, which is
  // off on the RS-232 cable, while the all-off byte is loaded. Entering with
  // the outputs enabled has been seen to drive them to 0 (Vpp, clock and
  // data ON) before the first byte.
  if (!step("ftdi_set_bitmode", c.set_bitmode(0x00, ftdi_mode_sync_bitbang))) return nullptr;
  // Set after the mode, so libftdi takes it as a bit-bang rate.
  if (!step("ftdi_set_baudrate", c.set_baudrate(ftdi_rate_argument))) return nullptr;
  if (!step("ftdi_tcioflush", c.flush_buffers())) return nullptr;
  const std::uint8_t off = wiring.byte_for(LineState{});
  std::array<std::uint8_t, 1> sample{};
  std::string why;
  if (!device->exchange(std::span(&off, 1), sample, why)) {
    error = "cannot set up the FT232R (" + why + ")";
    return nullptr;
  }
  if (!step("ftdi_set_bitmode", c.set_bitmode(wiring.output_mask(), ftdi_mode_sync_bitbang))) {
    return nullptr;
  }
  device->outputs_on_ = true;
  // The pins as they came up, read back before anything else is sent.
  if (!device->exchange(std::span(&off, 1), sample, why)) {
    error = "cannot set up the FT232R (" + why + ")";
    return nullptr;
  }
  if (!(wiring.lines_of(sample[0]) == LineState{})) {
    error = "the FT232R's pins read " + hex_byte(sample[0]) +
            " after bit-bang mode was entered "
            "with the all-off byte " +
            hex_byte(off) + " (wiring " + wiring.text() +
            "); the lines are switched off and the device released";
    return nullptr;
  }
  return device;
}

bool FtdiDevice::exchange(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> samples,
                          std::string& error) {
  const int size = static_cast<int>(bytes.size());
  if (const int code = calls_->write_submit(bytes.data(), size); code < 0) {
    error = failure("ftdi_write_data_submit", code);
    return false;
  }
  int got = 0;
  int empty = 0;
  while (got < size) {
    const int code = calls_->read(samples.data() + got, size - got);
    if (code < 0) {
      error = failure("ftdi_read_data", code);
      calls_->write_done();
      return false;
    }
    if (code == 0 && ++empty > empty_reads_before_stall) {
      error = "the samples stopped coming back after " + std::to_string(got) + " of " +
              std::to_string(size) + " bytes";
      calls_->write_done();
      return false;
    }
    if (code > 0) empty = 0;
    got += code;
  }
  if (const int code = calls_->write_done(); code != size) {
    error = failure("ftdi_transfer_data_done", code);
    return false;
  }
  return true;
}

bool FtdiDevice::release(std::string& error) {
  if (released_) return true;
  released_ = true;
  std::string first;
  const auto step = [&](const char* call, int code) {
    if (code < 0 && first.empty()) first = failure(call, code);
  };
  if (outputs_on_) {
    const std::uint8_t off = wiring_.byte_for(LineState{});
    std::array<std::uint8_t, 1> sample{};
    std::string why;
    if (!exchange(std::span(&off, 1), sample, why) && first.empty()) first = why;
  }
  // The UART holds TXD, RTS# and DTR# high: off on the RS-232 cable. A
  // wiring for which high is ON keeps bit-bang mode and the all-off byte,
  // which the pins hold until the cable is unplugged.
  if (wiring_.uart_idle_is_off()) {
    step("ftdi_set_bitmode", calls_->set_bitmode(wiring_.output_mask(), ftdi_mode_uart));
  }
  step("ftdi_usb_close", calls_->close());
  error = first;
  return first.empty();
}

}  // namespace mova
