// The MOVA_PORT setting: which backend drives the programmer lines.
//
//   sim:key=value,flag,...   the simulated programmer
//   tty:PATH                 a serial port
//   /PATH                    a serial port, the same as tty:/PATH
//   ftdi:[DEVICE][,pins=...] an FT232R in synchronous bit-bang mode
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/programmer_keys.h"

namespace mova {

struct BackendSetting {
  std::string backend;  // "sim", "tty" or "ftdi"
  std::string path;     // tty: the port; ftdi: the device description
  std::vector<sim::ProgrammerKey> keys;
};

// Returns nothing and sets error (one sentence, without the variable's name)
// when the text is not a well-formed setting. Keys are checked for syntax and
// repeats here; each backend checks which keys it knows.
std::optional<BackendSetting> parse_backend_setting(std::string_view text, std::string& error);

}  // namespace mova
