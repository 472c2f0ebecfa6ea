/*
 * Starts the simulator or the serial port from a PortSetting, then wraps it in a trace recorder
 * when a trace file is named. The backend is already running when the trace file is created, so a
 * failure there has to shut it down again.
 */
#include "app/open_port.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/exit_status.h"
#include "core/run_stop.h"
#include "port/trace.h"

namespace mova {

std::unique_ptr<LineBackend> open_port(const char* mova_port, const char* mova_trace,
                                       std::string& error) {
  if (mova_port == nullptr) {
    error =
        "MOVA_PORT is not set: name the programmer port, as MOVA_PORT=tty:DEVICE for a serial "
        "port or MOVA_PORT=sim:chip=pic16f84a for the simulator";
    return nullptr;
  }
  std::string why;
  const std::optional<PortSetting> setting = parse_port_setting(mova_port, why);
  if (!setting) {
    error = "MOVA_PORT=" + std::string(mova_port) + " " + why;
    return nullptr;
  }
  // The simulator's strict stop ends the run as a protocol violation.
  const auto strict_stop = [] { throw RunStop{exit_status::protocol}; };
  // Any scheme other than "sim" goes to the serial port. Both branches write their reason to why,
  // which gets the setting put in front of it below.
  std::unique_ptr<LineBackend> backend =
      setting->backend == "sim" ? sim::open_programmer(setting->keys, strict_stop, why)
                                : open_tty_port(*setting, why);
  if (!backend) {
    error = "MOVA_PORT=" + std::string(mova_port) + ": " + why;
    return nullptr;
  }
  // An empty MOVA_TRACE counts as unset.
  if (mova_trace != nullptr && *mova_trace != '\0') {
    std::FILE* file = std::fopen(mova_trace, "w");
    if (file == nullptr) {
      error = "MOVA_TRACE=" + std::string(mova_trace) + ": cannot create the trace file: " +
              std::strerror(errno);
      // The error text is built before this call, since closing could change errno.
      backend->close();
      return nullptr;
    }
    backend = std::make_unique<VcdTrace>(std::move(backend), file);
  }
  return backend;
}

}  // namespace mova
