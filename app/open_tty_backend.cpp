// MOVA_PORT=tty:PATH : the Linux serial backend.
#include "app/backend_opens.h"
#include "app/backend_setting.h"
#include "core/stderr_line.h"
#include "port/tty_backend.h"

namespace mova {

// The reporter names the program when a line is reported, not when the port opens. The row must
// have a wiring, which is dereferenced here; the tty row gives the RS-232 one.
std::unique_ptr<LineBackend> open_tty_backend(const BackendSetting& setting, const BackendRow& row,
                                              std::string& error) {
  const auto report = [](const std::string& line) { say_on_stderr(running_program_name(), line); };
  return TtyBackend::open(setting.path, system_tty_calls(), report, "/sys", error,
                          monotonic_pacer_clock(), *row.wiring);
}

}  // namespace mova
