// The FT232R backend's calls, passed to libftdi1 and nothing more: every
// decision about them is port/ftdi_device's.
#include <libftdi1/ftdi.h>
#include <libusb.h>

#include <string>
#include <utility>

#include "port/ftdi_calls.h"

namespace mova {

namespace {

constexpr int ftdi_vendor = 0x0403;
constexpr int ft232r_product = 0x6001;

class LibftdiCalls : public FtdiCalls {
 public:
  ~LibftdiCalls() override { close(); }

  int open(const std::string& description) override {
    context_ = ftdi_new();
    if (context_ == nullptr) {
      failure_ = "ftdi_new failed";
      return -1;
    }
    // The ttyUSB node comes back when the device is released.
    context_->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    const int result = description.empty() ? ftdi_usb_open(context_, ftdi_vendor, ft232r_product)
                                           : ftdi_usb_open_string(context_, description.c_str());
    if (result < 0) {
      failure_ = ftdi_get_error_string(context_);
      ftdi_free(context_);
      context_ = nullptr;
    }
    return result;
  }
  bool is_ft232r() override { return context_ != nullptr && context_->type == TYPE_R; }
  int set_latency_timer(std::uint8_t milliseconds) override {
    return ftdi_set_latency_timer(context_, milliseconds);
  }
  int set_read_chunk(int bytes) override {
    return ftdi_read_data_set_chunksize(context_, static_cast<unsigned>(bytes));
  }
  int set_bitmode(std::uint8_t output_mask, std::uint8_t mode) override {
    return ftdi_set_bitmode(context_, output_mask, mode);
  }
  int set_baudrate(int rate) override { return ftdi_set_baudrate(context_, rate); }
  int flush_buffers() override { return ftdi_tcioflush(context_); }
  int write_submit(const std::uint8_t* bytes, int size) override {
    // libftdi keeps the buffer until the transfer is done; the caller does too.
    write_ = ftdi_write_data_submit(context_, const_cast<std::uint8_t*>(bytes), size);
    return write_ == nullptr ? -1 : 0;
  }
  int write_done() override {
    if (write_ == nullptr) return -1;
    ftdi_transfer_control* transfer = write_;
    write_ = nullptr;
    return ftdi_transfer_data_done(transfer);
  }
  int read(std::uint8_t* samples, int size) override {
    const int result = ftdi_read_data(context_, samples, size);
    // Other than its own -666 (no device), a failing read passes on
    // libusb's code: its reason is the real cause.
    read_failure_.clear();
    if (result < 0 && result != -666) {
      read_failure_ = std::string(ftdi_get_error_string(context_)) + ": " +
                      libusb_strerror(result);
    }
    return result;
  }
  int close() override {
    if (context_ == nullptr) return 0;
    if (write_ != nullptr) write_done();
    const int result = ftdi_usb_close(context_);
    ftdi_free(context_);
    context_ = nullptr;
    return result;
  }
  std::string error_text() override {
    if (!read_failure_.empty()) return std::exchange(read_failure_, {});
    return context_ != nullptr ? ftdi_get_error_string(context_) : failure_;
  }

 private:
  ftdi_context* context_ = nullptr;
  ftdi_transfer_control* write_ = nullptr;
  std::string failure_;
  std::string read_failure_;
};

}  // namespace

// Leaves the error string untouched: this never returns nullptr, and a missing device shows up
// only when open is called.
std::unique_ptr<FtdiCalls> libftdi_calls(std::string&) {
  return std::make_unique<LibftdiCalls>();
}

}  // namespace mova
