#include "vport/sim_programmer.h"

#include "sim/programmer_keys.h"

namespace mova::vport {

SimProgrammer make_sim_programmer(const std::string& keys, std::string& error,
                                  std::function<void(const std::string&)> message) {
  SimProgrammer made;
  const auto parsed = sim::parse_programmer_keys(keys, error);
  if (!parsed) return made;
  std::unique_ptr<sim::Programmer> programmer =
      sim::open_programmer(*parsed, [] { throw StrictStop{}; }, error);
  if (!programmer) return made;
  if (message) programmer->set_message(std::move(message));
  made.programmer = programmer.get();
  made.backend = std::move(programmer);
  return made;
}

}  // namespace mova::vport
