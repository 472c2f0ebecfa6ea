// The backends MOVA_PORT can name, one row each: its scheme, one line of
// help, how the text after the scheme reads, how it opens, the files it
// writes during a run, and the wiring of the circuit on its signals.
//
// A new backend is one more row here and its open function (declared in
// app/backend_opens.h). A backend that a build may leave out keeps its row;
// its open function then only says that it is not built in.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/trace_name.h"
#include "port/line_backend.h"
#include "port/serial_wiring.h"

namespace mova {

struct BackendSetting;

// What follows "scheme:" in the setting.
enum class SettingText {
  path,  // a device path, as tty:/dev/ttyUSB0
  keys,  // key=value,flag,... as sim:chip=pic16f84a,strict
  // a device (which may be empty), then ,key=value,... as ftdi:i:0x0403:0x6001,pins=2-:4-:0-:3-
  device_keys,
};

struct BackendRow;

// Opens the backend the setting describes; nullptr and one sentence in
// error when it cannot start, with no line touched and no file changed.
using BackendOpen = std::unique_ptr<LineBackend> (*)(const BackendSetting& setting,
                                                     const BackendRow& row, std::string& error);
// The files the backend will write for this setting.
using BackendFiles = std::vector<BackendFile> (*)(const BackendSetting& setting);

struct BackendRow {
  std::string_view scheme;   // before the colon
  std::string_view example;  // the setting's form in messages: "tty:PATH"
  std::string_view help;     // one line for the manual and messages
  SettingText text;
  // The circuit on the port's signals; null for a backend without one (the simulator).
  const SerialWiring* wiring;
  BackendOpen open;
  BackendFiles files;
};

std::span<const BackendRow> backend_rows();

// The row of a scheme, or null.
const BackendRow* find_backend(std::string_view scheme);

}  // namespace mova
