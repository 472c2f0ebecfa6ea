// The open functions and written-file lists of the backend table's rows.
#pragma once

#include <functional>

#include "app/backend_table.h"

namespace mova {

// tty: the Linux serial backend, on the row's wiring.
std::unique_ptr<LineBackend> open_tty_backend(const BackendSetting& setting, const BackendRow& row,
                                              std::string& error);

// sim: the simulated programmer; the keys are checked by sim/programmer_keys.
std::unique_ptr<LineBackend> open_sim_backend(const BackendSetting& setting, const BackendRow& row,
                                              std::string& error);
std::vector<BackendFile> sim_backend_files(const BackendSetting& setting);

// ftdi: an FT232R in synchronous bit-bang mode through libftdi, the row's
// wiring through the RS-232 cable's transceiver unless pins= gives another.
std::unique_ptr<LineBackend> open_ftdi_backend(const BackendSetting& setting, const BackendRow& row,
                                               std::string& error);
// The simulator behind a simulated FT232R cable and the ftdi backend's own
// code, when the sim keys hold ft232r (or ft232r=PINS); nullptr with error
// empty when they do not.
std::unique_ptr<LineBackend> open_sim_ft232r_backend(const BackendSetting& setting,
                                                     std::function<void()> strict_stop,
                                                     std::string& error);

// For a backend that writes nothing of its own.
std::vector<BackendFile> no_backend_files(const BackendSetting& setting);

}  // namespace mova
