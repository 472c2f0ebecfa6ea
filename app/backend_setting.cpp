/*
 * Splits the MOVA_PORT text into a scheme and the text after it, finds the scheme's row in the
 * backend table, and lets that row decide how the rest is read. The messages worded here begin
 * with a verb because the caller puts "MOVA_PORT=" and the text in front of them.
 */
#include "app/backend_setting.h"

namespace mova {

namespace {

// "sim, tty", or with a joiner for the last: "sim:... or tty:PATH".
template <typename Name>
std::string row_list(Name name, std::string_view last_joiner) {
  const std::span<const BackendRow> rows = backend_rows();
  std::string list;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // With the three rows and " or " this gives "sim:..., tty:PATH or ftdi:DEVICE".
    if (i > 0) list += i + 1 == rows.size() ? last_joiner : ", ";
    list += name(rows[i]);
  }
  return list;
}

}  // namespace

std::optional<BackendSetting> parse_backend_setting(std::string_view text, std::string& error) {
  if (text.empty()) {
    error = "is empty";
    return std::nullopt;
  }
  BackendSetting setting;
  std::string_view rest;
  // Tested before the search for a colon, so a path that holds a colon stays whole.
  if (text.front() == '/') {
    setting.backend = "tty";
    rest = text;
  } else {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
      error = "names no backend: write " +
              row_list([](const BackendRow& row) { return row.example; }, " or ");
      return std::nullopt;
    }
    // The first colon splits: "ftdi:i:0x0403:0x6001" gives "ftdi" and "i:0x0403:0x6001".
    setting.backend = std::string(text.substr(0, colon));
    rest = text.substr(colon + 1);
  }
  setting.row = find_backend(setting.backend);
  if (setting.row == nullptr) {
    error = "names an unknown backend '" + setting.backend +
            "' (known: " + row_list([](const BackendRow& row) { return row.scheme; }, ", ") + ")";
    return std::nullopt;
  }
  switch (setting.row->text) {
    case SettingText::path:
      if (rest.empty()) {
        error = "gives no serial port path after " + setting.backend + ":";
        return std::nullopt;
      }
      setting.path = std::string(rest);
      return setting;
    case SettingText::keys: {
      std::optional<std::vector<sim::ProgrammerKey>> keys = sim::parse_programmer_keys(rest, error);
      if (!keys) return std::nullopt;
      setting.keys = std::move(*keys);
      return setting;
    }
    case SettingText::device_keys: {
      // libftdi's device descriptions hold no comma.
      const std::size_t comma = rest.find(',');
      // Without a comma the count is npos, so substr takes the whole rest, which may be empty.
      setting.path = std::string(rest.substr(0, comma));
      if (comma == std::string_view::npos) return setting;
      std::optional<std::vector<sim::ProgrammerKey>> keys =
          sim::parse_programmer_keys(rest.substr(comma + 1), error);
      if (!keys) return std::nullopt;
      setting.keys = std::move(*keys);
      return setting;
    }
  }
  // Each case above returns, so only a value outside the enumeration gets here.
  return std::nullopt;
}

}  // namespace mova
