// MOVA_PORT=ftdi:DEVICE,pins=... : an FT232R in synchronous bit-bang mode,
// and the same backend in front of the simulator (sim:...,ft232r).
#include <optional>

#include "app/backend_opens.h"
#include "app/backend_setting.h"
#include "core/printable_text.h"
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
  // Without a key the circuit's own wiring is used, so this path needs no parsing.
  if (!value) return ftdi_wiring_through_transceiver(circuit);
  std::optional<FtdiWiring> wiring = parse_ftdi_wiring(*value, error);
  // The key's name goes in front of the parser's reason, since the same parser serves both pins=
  // and ft232r=.
  if (!wiring) error = std::string(key) + "= " + error;
  return wiring;
}

void report_line(const std::string& line) {
  say_on_stderr(running_program_name(), line);
}

struct SimCableFaults {
  std::int64_t transfer_ns = sim::ft232r_transfer_ns;
  std::uint64_t unplug_at_write = 0;
  std::uint64_t stall_at_write = 0;
};

// A count key's value: 1 to 999,999,999, or nothing.
std::optional<std::uint64_t> count_value(const sim::ProgrammerKey& key, std::uint64_t least) {
  const std::string& text = key.value.value_or("");
  const bool digits = !text.empty() && text.size() <= 9 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoull(text) < least) return std::nullopt;
  return std::stoull(text);
}

// The simulated programmer seen through the FT232R backend: line changes
// go into the stream, the stream through the simulated FT232R to the
// programmer's pins.
class SimFt232rBackend : public LineBackend {
 public:
  // cable is how the simulated cable is wired, wiring what the backend is
  // told (pins=): a test of what a wrong pins= does.
  SimFt232rBackend(std::unique_ptr<sim::Programmer> programmer, const FtdiWiring& cable,
                   const FtdiWiring& wiring, bool stats, const SimCableFaults& faults,
                   std::string& error)
      : programmer_(std::move(programmer)), stats_(stats) {
    // Told as the simulator tells its own findings.
    const auto tell = [](const std::string& line) { say_on_stderr("sim", line); };
    auto chip = std::make_unique<sim::Ft232r>(*programmer_, cable, tell, faults.transfer_ns);
    ft232r_ = chip.get();
    chip->unplug_at_write(faults.unplug_at_write);
    chip->stall_at_write(faults.stall_at_write);
    std::unique_ptr<FtdiDevice> device =
        FtdiDevice::open(std::move(chip), "", wiring, *ft232r_, error);
    if (device) {
      stream_ = std::make_unique<FtdiStream>(std::move(device), wiring, "(simulated)", report_line,
                                             *ft232r_);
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
  std::uint64_t untaken_from_us() override { return stream_->untaken_from_us(); }
  bool close() override {
    if (closed_) return true;
    closed_ = true;
    const bool released = stream_ == nullptr || stream_->close();
    if (stream_ != nullptr && stats_) {
      const FtdiStreamCounts& counts = stream_->counts();
      // The stream's figures, then the cable's: its USB transfers, the time
      // its reads waited on the latency timer, and its clock at the end.
      say_on_stderr("sim", "ft232r: " + std::to_string(counts.exchanges) + " USB exchanges, " +
                               std::to_string(counts.bytes) + " bytes, " +
                               std::to_string(counts.host_waits) + " host waits (" +
                               std::to_string(counts.host_wait_us) + " us)");
      say_on_stderr("sim", "ft232r: " + std::to_string(ft232r_->transfers()) +
                               " USB transfers, " +
                               std::to_string(ft232r_->latency_wait_ns() / 1000) +
                               " us waiting on the latency timer, " +
                               std::to_string(ft232r_->now_ns() / 1000) + " us in all");
    }
    return programmer_->close() && released;
  }

 private:
  std::unique_ptr<sim::Programmer> programmer_;
  sim::Ft232r* ft232r_ = nullptr;  // owned by the stream's device
  bool stats_;
  bool closed_ = false;
  // Declared after programmer_ and so destroyed before it: the simulated chip inside the stream
  // refers to the programmer.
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
      FtdiDevice::open(std::move(calls), setting.path, *wiring, monotonic_pacer_clock(), error);
  if (!device) return nullptr;
  const std::string name =
      setting.path.empty() ? "0403:6001" : printable_text(setting.path, 120);
  return std::make_unique<FtdiStream>(std::move(device), *wiring, name, report_line,
                                      monotonic_pacer_clock());
}

std::unique_ptr<LineBackend> open_sim_ft232r_backend(const BackendSetting& setting,
                                                     std::function<void()> strict_stop,
                                                     std::string& error) {
  error.clear();
  std::vector<sim::ProgrammerKey> keys;
  const sim::ProgrammerKey* ft232r = nullptr;
  std::optional<std::string> pins;
  bool stats = false;
  bool cable_key = false;
  SimCableFaults faults;
  // The cable's own keys: each a count, its least value and what it sets.
  struct CountKey {
    const char* name;
    std::uint64_t least;
    const char* says;
  };
  static constexpr CountKey count_keys[] = {
      {"ft232r_unplug", 1,
       "takes the number of the USB write at which the cable is pulled out (1 or more), as "
       "ft232r_unplug=500"},
      {"ft232r_stall", 1,
       "takes the number of the USB write from which the cable's samples stop coming back (1 or "
       "more), as ft232r_stall=500"},
      {"ft232r_usb", 0,
       "takes the microseconds one USB transfer costs the simulated cable, as ft232r_usb=1000"},
  };
  for (const sim::ProgrammerKey& key : setting.keys) {
    if (key.name == "stats") stats = true;
    const CountKey* count = nullptr;
    for (const CountKey& row : count_keys) {
      if (key.name == row.name) count = &row;
    }
    if (key.name == "ft232r") {
      ft232r = &key;
    } else if (key.name == "pins" && key.value) {
      pins = key.value;
      cable_key = true;
    } else if (count != nullptr) {
      cable_key = true;
      const std::optional<std::uint64_t> value = count_value(key, count->least);
      if (!value) {
        error = key.name + "= " + count->says;
        return nullptr;
      }
      if (key.name == "ft232r_unplug") faults.unplug_at_write = *value;
      if (key.name == "ft232r_stall") faults.stall_at_write = *value;
      if (key.name == "ft232r_usb") faults.transfer_ns = static_cast<std::int64_t>(*value) * 1000;
    } else {
      keys.push_back(key);
    }
  }
  if (ft232r == nullptr && !cable_key) return nullptr;
  if (ft232r == nullptr) {
    error = "pins=, ft232r_unplug=, ft232r_stall= and ft232r_usb= need the simulated FT232R: add "
            "ft232r";
    return nullptr;
  }
  const std::optional<FtdiWiring> cable = wiring_from(ft232r->value, "ft232r", rs232_wiring, error);
  if (!cable) return nullptr;
  const std::optional<FtdiWiring> wiring =
      pins ? wiring_from(pins, "pins", rs232_wiring, error) : cable;
  if (!wiring) return nullptr;
  std::unique_ptr<sim::Programmer> programmer =
      sim::open_programmer(keys, std::move(strict_stop), error, setting.chip_use);
  if (!programmer) return nullptr;
  auto backend = std::make_unique<SimFt232rBackend>(std::move(programmer), *cable, *wiring, stats,
                                                    faults, error);
  if (!backend->ready()) return nullptr;
  return backend;
}

}  // namespace mova
