// The open functions and written-file lists of the backend table's rows.
#pragma once

#include "app/backend_table.h"

namespace mova {

// tty: the Linux serial backend, on the row's wiring.
std::unique_ptr<LineBackend> open_tty_backend(const BackendSetting& setting, const BackendRow& row,
                                              std::string& error);

// sim: the simulated programmer; the keys are checked by sim/programmer_keys.
std::unique_ptr<LineBackend> open_sim_backend(const BackendSetting& setting, const BackendRow& row,
                                              std::string& error);
std::vector<BackendFile> sim_backend_files(const BackendSetting& setting);

// For a backend that writes nothing of its own.
std::vector<BackendFile> no_backend_files(const BackendSetting& setting);

}  // namespace mova
