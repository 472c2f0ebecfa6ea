// MOVA_PORT=tty:PATH : the Linux serial backend.
#include "port/open_port.h"

namespace mova {

std::unique_ptr<LineBackend> open_tty_port(const PortSpec& spec, std::string& error) {
  error = "the serial port backend is not available in this build (" + spec.path + ")";
  return nullptr;
}

}  // namespace mova
