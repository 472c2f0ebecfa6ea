// The MOVA_PORT setting: which backend drives the programmer lines.
//
//   scheme:TEXT   the backend of that row of the backend table, TEXT read as
//                 its row says (a path, or key=value,flag,...)
//   /PATH         a serial port, the same as tty:/PATH
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/backend_table.h"
#include "sim/programmer_keys.h"

namespace mova {

struct BackendSetting {
  std::string backend;  // the row's scheme
  const BackendRow* row = nullptr;
  std::string path;  // a path row's text; a device_keys row's device
  std::vector<sim::ProgrammerKey> keys;  // a keys row's text
  // What the run does to a simulated chip: a read-only image serves only a
  // run that reads it. Not part of the text; the run sets it.
  sim::ImageUse chip_use = sim::ImageUse::may_change;
};

// Returns nothing and sets error (one sentence, without the variable's name)
// when the text is not a well-formed setting. Keys are checked for syntax and
// repeats here; each backend checks which keys it knows.
std::optional<BackendSetting> parse_backend_setting(std::string_view text, std::string& error);

}  // namespace mova
