// MOVA_PORT=tty:PATH : the Linux serial backend.
#include "app/open_backend.h"
#include "port/tty_backend.h"

namespace mova {

std::unique_ptr<LineBackend> open_tty_backend(const BackendSetting& setting, std::string& error) {
  return TtyBackend::open(setting.path, system_tty_calls(), report_to_stderr, "/sys", error);
}

}  // namespace mova
