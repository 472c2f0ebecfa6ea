// Starts the backend that MOVA_PORT names, wrapped in a trace recorder when
// MOVA_TRACE names a file.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/backend_setting.h"
#include "port/line_backend.h"

namespace mova {

// A file the run has open, which the trace must never take the place of.
struct RunFileIdentity {
  const char* what;  // "the HEX file", "mova.ini", ...
  int fd;
};

// Returns nullptr and sets error to a whole sentence when the port cannot
// start; no line has been touched then, and no file created or changed.
std::unique_ptr<LineBackend> open_backend(const char* mova_port, const char* mova_trace,
                                          std::string& error,
                                          std::span<const RunFileIdentity> run_files = {});

// One line on stderr after the program's name, as every start-up message.
void report_to_stderr(const std::string& line);

// The serial backend; the simulator's keys are checked by sim/programmer_keys.
std::unique_ptr<LineBackend> open_tty_backend(const BackendSetting& setting, std::string& error);
// An FT232R in synchronous bit-bang mode through libftdi.
std::unique_ptr<LineBackend> open_ftdi_backend(const BackendSetting& setting, std::string& error);
// The simulator behind a simulated FT232R and the FT232R backend's own code,
// when the sim keys hold ft232r (or ft232r=PINS); nullptr with error empty
// when they do not.
std::unique_ptr<LineBackend> open_sim_ft232r_backend(const BackendSetting& setting,
                                                     std::function<void()> strict_stop,
                                                     std::string& error);

}  // namespace mova
