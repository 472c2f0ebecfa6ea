#include "port/ftdi_device.h"

#include <array>
#include <cstdio>

namespace mova {

namespace {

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

// The setup calls take fixed, valid arguments: once the device has opened,
// one that fails means the device stopped answering.
constexpr const char* unplugged_hint = "; was the cable unplugged?";

int packets_for(std::size_t samples) {
  return static_cast<int>((samples + ftdi_packet_samples - 1) / ftdi_packet_samples);
}

}  // namespace

FtdiDevice::FtdiDevice(std::unique_ptr<FtdiCalls> calls, const FtdiWiring& wiring,
                       PacerClock& clock)
    : calls_(std::move(calls)), wiring_(wiring), clock_(clock) {}

FtdiDevice::~FtdiDevice() {
  std::string ignored;
  release(ignored);
}

// libftdi gives no text of its own when an asynchronous write fails to be
// submitted or to complete; what it holds then is an earlier call's.
std::string FtdiDevice::failure(const char* call, int code) {
  const std::string_view name = call;
  if (name == "ftdi_write_data_submit") {
    return std::string(call) + " failed (" + std::to_string(code) +
           "): libusb did not take the write";
  }
  if (name == "ftdi_transfer_data_done") {
    return std::string(call) + " failed (" + std::to_string(code) +
           "): the write did not complete";
  }
  return std::string(call) + ": " + calls_->error_text() + " (" + std::to_string(code) + ")";
}

std::unique_ptr<FtdiDevice> FtdiDevice::open(std::unique_ptr<FtdiCalls> calls,
                                             const std::string& description,
                                             const FtdiWiring& wiring, PacerClock& clock,
                                             std::string& error) {
  if (const int code = calls->open(description); code < 0) {
    error = open_failure(code, description, calls->error_text());
    return nullptr;
  }
  // From here the device's destructor switches the lines off and releases it.
  std::unique_ptr<FtdiDevice> device(new FtdiDevice(std::move(calls), wiring, clock));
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
    error = "cannot set up the FT232R (" + device->failure(call, code) + ")" + unplugged_hint;
    return false;
  };
  const auto exchanged = [&](std::span<const std::uint8_t> bytes, std::span<std::uint8_t> samples) {
    std::string why;
    if (device->exchange(bytes, samples, why)) return true;
    error = "cannot set up the FT232R (" + why + ")" + unplugged_hint;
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
  if (!exchanged(std::span(&off, 1), sample)) return nullptr;
  if (!step("ftdi_set_bitmode", c.set_bitmode(wiring.output_mask(), ftdi_mode_sync_bitbang))) {
    return nullptr;
  }
  device->outputs_on_ = true;
  // The pins as they came up, read back before anything else is sent. With
  // every output off no circuit can drive the data line ON: under the
  // wiring given, either reading says the wiring is not the circuit's.
  if (!exchanged(std::span(&off, 1), sample)) return nullptr;
  const bool lines_off = wiring.lines_of(sample[0]) == LineState{};
  if (!lines_off || wiring.data_in_of(sample[0])) {
    error = "wiring fault: with the all-off byte " + hex_byte(off) + " the FT232R's pins read " +
            hex_byte(sample[0]) +
            (lines_off ? ", the data line ON with every output off"
                       : ", which are not every line off") +
            ", so pins=" + wiring.text() +
            " is not this cable's wiring; the lines are switched off before Vpp and the device "
            "released";
    return nullptr;
  }
  return device;
}

bool FtdiDevice::exchange(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> samples,
                          std::string& error) {
  std::size_t taken = 0;
  return exchange(bytes, samples, taken, error);
}

bool FtdiDevice::exchange(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> samples,
                          std::size_t& taken, std::string& error) {
  const int size = static_cast<int>(bytes.size());
  taken = 0;
  // The bulk reads ask for the packets these samples fill, no more: a read
  // of more would end only with a short packet, after the latency timer.
  if (const int chunk = packets_for(bytes.size()) * ftdi_packet_bytes; chunk != read_chunk_) {
    if (const int code = calls_->set_read_chunk(chunk); code < 0) {
      error = failure("ftdi_read_data_set_chunksize", code);
      return false;
    }
    read_chunk_ = chunk;
  }
  if (const int code = calls_->write_submit(bytes.data(), size); code < 0) {
    error = failure("ftdi_write_data_submit", code);
    return false;
  }
  int got = 0;
  std::int64_t last_sample_ns = clock_.now_ns();
  while (got < size) {
    const int code = calls_->read(samples.data() + got, size - got);
    if (code < 0) {
      error = failure("ftdi_read_data", code);
      calls_->write_done();
      taken = static_cast<std::size_t>(got);
      return false;
    }
    got += code;
    const std::int64_t now = clock_.now_ns();
    if (code > 0) {
      last_sample_ns = now;
    } else if (now - last_sample_ns >= ftdi_stall_ns) {
      error = "the samples stopped coming back after " + std::to_string(got) + " of " +
              std::to_string(size) + " bytes";
      calls_->write_done();
      taken = static_cast<std::size_t>(got);
      return false;
    }
  }
  taken = static_cast<std::size_t>(got);
  const int code = calls_->write_done();
  if (code < 0) {
    error = failure("ftdi_transfer_data_done", code);
    return false;
  }
  if (code != size) {
    error = "the FT232R took " + std::to_string(code) + " of the " + std::to_string(size) +
            " bytes written";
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
    // Bytes of a failed exchange may still wait in the transmit FIFO: none
    // of them may reach the pins (or, once the UART has the pins, TxD).
    step("ftdi_tcioflush", calls_->flush_buffers());
    // The second byte's sample shows the pins the first one set.
    const std::uint8_t off = wiring_.byte_for(LineState{});
    const std::array<std::uint8_t, 2> bytes{off, off};
    std::array<std::uint8_t, 2> samples{};
    std::string why;
    if (!exchange(bytes, samples, why)) {
      if (first.empty()) first = why;
    } else if (!(wiring_.lines_of(samples[1]) == LineState{}) && first.empty()) {
      first = "the pins read " + hex_byte(samples[1]) + " after the all-off byte " +
              hex_byte(off) + ": lines left ON (wiring " + wiring_.text() + ")";
    }
  }
  // The UART holds TXD, RTS# and DTR# high: off on the RS-232 cable. A
  // wiring for which high is ON keeps bit-bang mode and the all-off byte,
  // which the pins hold until the cable is unplugged.
  if (wiring_.uart_idle_is_off()) {
    if (outputs_on_) step("ftdi_tcioflush", calls_->flush_buffers());
    step("ftdi_set_bitmode", calls_->set_bitmode(wiring_.output_mask(), ftdi_mode_uart));
  }
  step("ftdi_usb_close", calls_->close());
  error = first;
  return first.empty();
}

}  // namespace mova
