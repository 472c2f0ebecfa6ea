#include "app/backend_setting.h"

namespace mova {

std::optional<BackendSetting> parse_backend_setting(std::string_view text, std::string& error) {
  if (text.empty()) {
    error = "is empty";
    return std::nullopt;
  }
  BackendSetting setting;
  if (text.front() == '/') {
    setting.backend = "tty";
    setting.path = std::string(text);
    return setting;
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    error = "names no backend: write sim:... or tty:PATH";
    return std::nullopt;
  }
  setting.backend = std::string(text.substr(0, colon));
  const std::string_view rest = text.substr(colon + 1);
  if (setting.backend == "tty") {
    if (rest.empty()) {
      error = "gives no serial port path after tty:";
      return std::nullopt;
    }
    setting.path = std::string(rest);
    return setting;
  }
  if (setting.backend == "ftdi") {
    // ftdi:DEVICE,key=value,...: libftdi's descriptions hold no comma.
    const std::size_t comma = rest.find(',');
    setting.path = std::string(rest.substr(0, comma));
    if (comma == std::string_view::npos) return setting;
    std::optional<std::vector<sim::ProgrammerKey>> keys =
        sim::parse_programmer_keys(rest.substr(comma + 1), error);
    if (!keys) return std::nullopt;
    setting.keys = std::move(*keys);
    return setting;
  }
  if (setting.backend != "sim") {
    error = "names an unknown backend '" + setting.backend + "' (known: sim, tty, ftdi)";
    return std::nullopt;
  }
  std::optional<std::vector<sim::ProgrammerKey>> keys = sim::parse_programmer_keys(rest, error);
  if (!keys) return std::nullopt;
  setting.keys = std::move(*keys);
  return setting;
}

}  // namespace mova
