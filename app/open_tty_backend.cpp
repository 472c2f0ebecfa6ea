// MOVA_PORT=tty:PATH : the Linux serial backend.
#include <cerrno>
#include <cstdio>

#include "app/open_backend.h"
#include "port/tty_backend.h"

namespace mova {

std::unique_ptr<LineBackend> open_tty_backend(const BackendSetting& setting, std::string& error) {
  const auto report = [](const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
    std::fflush(stderr);
  };
  return TtyBackend::open(setting.path, system_tty_calls(), report, "/sys", error);
}

}  // namespace mova
