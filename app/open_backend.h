// Starts the backend that MOVA_PORT names, wrapped in a trace recorder when
// MOVA_TRACE names a file.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "app/backend_setting.h"
#include "core/trace_name.h"
#include "port/line_backend.h"

namespace mova {

// Returns nullptr and sets error to a whole sentence when the port cannot
// start; no line has been touched then, and no file created or changed.
// chip_use tells a simulated chip kept in a read-only image whether the run
// may change it.
std::unique_ptr<LineBackend> open_backend(const char* mova_port, const char* mova_trace,
                                          std::string& error,
                                          std::span<const RunFileIdentity> run_files = {},
                                          sim::ImageUse chip_use = sim::ImageUse::may_change);

}  // namespace mova
