// MOVA_PORT=sim:... : the keys of the simulated programmer.
#include <memory>

#include "port/open_port.h"
#include "sim/programmer.h"

namespace mova {

// Builds the simulated programmer from the port's keys, stopping at the first bad one with error
// set and a null result. A repeated key does no harm, since each only sets a flag.
std::unique_ptr<LineBackend> open_sim_port(const PortSpec& spec, std::string& error) {
  sim::ProgrammerOptions options;
  bool have_chip = false;
  for (const PortKey& key : spec.keys) {
    if (key.name == "chip") {
      // Presence is tested before the value is read, so a bare "chip" gets the same error as an
      // unsupported model.
      if (!key.value || *key.value != "none") {
        error = "chip= takes one of: none";
        return nullptr;
      }
      have_chip = true;
    } else if (key.name == "realtime") {
      if (key.value) {
        error = "realtime is a flag and takes no value";
        return nullptr;
      }
      options.realtime = true;
    } else {
      error = "unknown key '" + key.name + "' for the simulator";
      return nullptr;
    }
  }
  // This can be judged only after the loop, because keys come in any order.
  if (!have_chip) {
    error = "the simulator needs chip=MODEL (or chip=none for an empty socket)";
    return nullptr;
  }
  return std::make_unique<sim::Programmer>(options, nullptr);
}

}  // namespace mova
