#include "app/backend_setting.h"

namespace mova {

namespace {

bool valid_key_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace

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
  if (setting.backend != "sim") {
    error = "names an unknown backend '" + setting.backend + "' (known: sim, tty)";
    return std::nullopt;
  }
  std::size_t start = 0;
  while (start <= rest.size() && !rest.empty()) {
    std::size_t end = rest.find(',', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view item = rest.substr(start, end - start);
    sim::ProgrammerKey key;
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      key.name = std::string(item);
    } else {
      key.name = std::string(item.substr(0, eq));
      key.value = std::string(item.substr(eq + 1));
    }
    if (!valid_key_name(key.name)) {
      error = "has a malformed key '" + std::string(item) + "'";
      return std::nullopt;
    }
    for (const sim::ProgrammerKey& seen : setting.keys) {
      if (seen.name == key.name) {
        error = "repeats the key '" + key.name + "'";
        return std::nullopt;
      }
    }
    setting.keys.push_back(std::move(key));
    start = end + 1;
    if (end == rest.size()) break;
  }
  return setting;
}

}  // namespace mova
