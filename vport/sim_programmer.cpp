#include "vport/sim_programmer.h"

#include "port/open_port.h"
#include "port/port_setting.h"

namespace mova::vport {

SimProgrammer make_sim_programmer(const std::string& keys, std::string& error) {
  SimProgrammer made;
  const std::optional<PortSetting> setting = parse_port_setting("sim:" + keys, error);
  if (!setting) return made;
  std::unique_ptr<LineBackend> backend = open_sim_port(*setting, error);
  made.programmer = dynamic_cast<sim::Programmer*>(backend.get());
  if (made.programmer == nullptr) {
    if (backend) error = "the simulator gave no programmer";
    return made;
  }
  made.backend = std::move(backend);
  return made;
}

}  // namespace mova::vport
