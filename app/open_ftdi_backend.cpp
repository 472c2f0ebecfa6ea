// MOVA_PORT=ftdi:DEVICE,pins=... : an FT232R in synchronous bit-bang mode,
// and the same backend in front of the simulator (sim:...,ft232r).
#include <optional>

#include "app/backend_opens.h"
#include "app/backend_setting.h"
#include "core/stderr_line.h"
#include "port/ftdi_device.h"
#include "port/ftdi_stream.h"
#include "port/ftdi_wiring.h"
#include "sim/ft232r.h"
#include "sim/programmer_keys.h"

namespace mova {

namespace {

// The wiring a pins= key gives, or the row's circuit through the cable's
// transceiver.
std::optional<FtdiWiring> wiring_from(const std::optional<std::string>& value, const char* key,
                                      const SerialWiring& circuit, std::string& error) {
  if (!value) return ftdi_wiring_through_transceiver(circuit);
  std::optional<FtdiWiring> wiring = parse_ftdi_wiring(*value, error);
  if (!wiring) error = std::string(key) + "= " + error;
  return wiring;
}

void report_line(const std::string& line) {
  say_on_stderr(running_program_name(), line);
}

// The simulated programmer seen through the FT232R backend: line changes
// go into the stream, the stream through the simulated FT232R to the
// programmer's pins.
class SimFt232rBackend : public LineBackend {
 public:
  SimFt232rBackend(std::unique_ptr<sim::Programmer> programmer, const FtdiWiring& wiring,
                   bool stats, std::uint64_t unplug_at_write, std::string& error)
      : programmer_(std::move(programmer)), stats_(stats) {
    // Told as the simulator tells its own findings.
    const auto tell = [](const std::string& line) { say_on_stderr("sim", line); };
    auto chip = std::make_unique<sim::Ft232r>(*programmer_, wiring, tell);
    sim::Ft232r& ft232r = *chip;
    chip->unplug_at_write(unplug_at_write);
    std::unique_ptr<FtdiDevice> device = FtdiDevice::open(std::move(chip), "", wiring, error);
    if (device) {
      stream_ = std::make_unique<FtdiStream>(std::move(device), wiring, "(simulated)", report_line,
                                             ft232r);
    }
  }
  ~SimFt232rBackend() override { close(); }

  bool ready() const { return stream_ != nullptr; }
  void set_lines(const LineState& lines) override { stream_->set_lines(lines); }
  bool read_data_in() override { return stream_->read_data_in(); }
  void read_data_in_later(bool* level) override { stream_->read_data_in_later(level); }
  void settle_reads() override { stream_->settle_reads(); }
  void delay_iteration() override { stream_->delay_iteration(); }
  std::uint64_t now_us() override { return stream_->now_us(); }
  bool close() override {
    if (closed_) return true;
    closed_ = true;
    const bool released = stream_ == nullptr || stream_->close();
    if (stream_ != nullptr && stats_) {
      const FtdiStreamCounts& counts = stream_->counts();
      say_on_stderr("sim", "ft232r: " + std::to_string(counts.exchanges) + " USB exchanges, " +
                               std::to_string(counts.bytes) + " bytes, " +
                               std::to_string(counts.host_waits) + " host waits (" +
                               std::to_string(counts.host_wait_us) + " us)");
    }
    return programmer_->close() && released;
  }

 private:
  std::unique_ptr<sim::Programmer> programmer_;
  bool stats_;
  bool closed_ = false;
  std::unique_ptr<FtdiStream> stream_;
};

}  // namespace

std::unique_ptr<LineBackend> open_ftdi_backend(const BackendSetting& setting, const BackendRow& row,
                                               std::string& error) {
  std::optional<std::string> pins;
  for (const sim::ProgrammerKey& key : setting.keys) {
    if (key.name != "pins") {
      error = "unknown key '" + key.name + "' for the FT232R (known: pins)";
      return nullptr;
    }
    if (!key.value) {
      error = "pins= takes the wiring, as pins=2-:4-:0-:3-";
      return nullptr;
    }
    pins = key.value;
  }
  const std::optional<FtdiWiring> wiring = wiring_from(pins, "pins", *row.wiring, error);
  if (!wiring) return nullptr;
  std::unique_ptr<FtdiCalls> calls = libftdi_calls(error);
  if (!calls) return nullptr;
  std::unique_ptr<FtdiDevice> device =
      FtdiDevice::open(std::move(calls), setting.path, *wiring, error);
  if (!device) return nullptr;
  const std::string name = setting.path.empty() ? "0403:6001" : setting.path;
  return std::make_unique<FtdiStream>(std::move(device), *wiring, name, report_line,
                                      monotonic_pacer_clock());
}

std::unique_ptr<LineBackend> open_sim_ft232r_backend(const BackendSetting& setting,
                                                     std::function<void()> strict_stop,
                                                     std::string& error) {
  error.clear();
  std::vector<sim::ProgrammerKey> keys;
  const sim::ProgrammerKey* ft232r = nullptr;
  bool stats = false;
  const sim::ProgrammerKey* unplug = nullptr;
  for (const sim::ProgrammerKey& key : setting.keys) {
    if (key.name == "stats") stats = true;
    if (key.name == "ft232r") {
      ft232r = &key;
    } else if (key.name == "ft232r_unplug") {
      unplug = &key;
    } else {
      keys.push_back(key);
    }
  }
  if (ft232r == nullptr && unplug == nullptr) return nullptr;
  if (ft232r == nullptr) {
    error = "ft232r_unplug= needs the simulated FT232R: add ft232r";
    return nullptr;
  }
  std::uint64_t unplug_at_write = 0;
  if (unplug != nullptr) {
    const std::string& text = unplug->value.value_or("");
    const bool digits = !text.empty() && text.size() <= 9 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    unplug_at_write = digits ? std::stoull(text) : 0;
    if (unplug_at_write == 0) {
      error =
          "ft232r_unplug= takes the number of the USB write at which the cable is pulled out "
          "(1 or more), as ft232r_unplug=500";
      return nullptr;
    }
  }
  const std::optional<FtdiWiring> wiring =
      wiring_from(ft232r->value, "ft232r", rs232_wiring, error);
  if (!wiring) return nullptr;
  std::unique_ptr<sim::Programmer> programmer =
      sim::open_programmer(keys, std::move(strict_stop), error, setting.chip_use);
  if (!programmer) return nullptr;
  auto backend = std::make_unique<SimFt232rBackend>(std::move(programmer), *wiring, stats,
                                                    unplug_at_write, error);
  if (!backend->ready()) return nullptr;
  return backend;
}

}  // namespace mova
