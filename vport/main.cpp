// mova-vport: runs a command with a virtual serial port whose lines drive
// the simulated programmer.
#include <cstdio>
#include <string>
#include <vector>

#include "core/stderr_line.h"
#include "vport/vport_options.h"
#include "vport/vport_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const std::optional<mova::vport::VportOptions> options =
      mova::vport::parse_vport_options(args, error);
  if (!options) {
    mova::say_on_stderr("mova-vport", error + " (mova-vport --help lists the options)");
    return 2;
  }
  if (options->help) {
    std::fputs(mova::vport::vport_usage().c_str(), stdout);
    return 0;
  }
  return mova::vport::run_with_virtual_port(*options);
}
