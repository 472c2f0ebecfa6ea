// Starts the backend that MOVA_PORT names, wrapped in a trace recorder when
// MOVA_TRACE names a file.
#pragma once

#include <memory>
#include <string>

#include "app/port_setting.h"
#include "port/line_backend.h"

namespace mova {

// Returns nullptr and sets error to a whole sentence when the port cannot
// start; no line has been touched then.
std::unique_ptr<LineBackend> open_port(const char* mova_port, const char* mova_trace,
                                       std::string& error);

// The serial backend; the simulator's keys are checked by sim/programmer_keys.
std::unique_ptr<LineBackend> open_tty_port(const PortSetting& setting, std::string& error);

}  // namespace mova
