// A build without libftdi1: the FT232R backend is not there.
#include "port/ftdi_calls.h"

namespace mova {

std::unique_ptr<FtdiCalls> libftdi_calls(std::string& error) {
  error =
      "the FT232R backend is not built into this program (it was built without libftdi1; "
      "install libftdi1-dev and pkg-config and build it again)";
  return nullptr;
}

}  // namespace mova
