// mova-vport: runs a command with a virtual serial port whose lines drive
// the simulated programmer.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/stderr_line.h"
#include "core/version.h"
#include "vport/vport_options.h"
#include "vport/vport_run.h"

namespace {

// --help and --version: 0 once the text is out, 1 when it cannot be written.
int print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    mova::say_on_stderr("mova-vport",
                        std::string("standard output cannot be written: ") + std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const std::optional<mova::vport::VportOptions> options =
      mova::vport::parse_vport_options(args, error);
  if (!options) {
    mova::say_on_stderr("mova-vport", error + " (mova-vport --help lists the options)");
    return 2;
  }
  if (options->help) return print(mova::vport::vport_usage());
  if (options->version) {
    return print("mova-vport (" + std::string(mova::package_name()) + ") " +
                 std::string(mova::package_version()) + "\n");
  }
  return mova::vport::run_with_virtual_port(*options);
}
