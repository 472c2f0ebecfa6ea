#include "vport/sim_programmer.h"

#include <vector>

#include "sim/programmer_keys.h"

namespace mova::vport {

namespace {

// mova-vport writes the keys itself, one comma between two, so no value
// holds a comma.
std::vector<sim::ProgrammerKey> split_keys(const std::string& text) {
  std::vector<sim::ProgrammerKey> keys;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) {
      keys.push_back({item, std::nullopt});
    } else {
      keys.push_back({item.substr(0, eq), item.substr(eq + 1)});
    }
    start = end + 1;
  }
  return keys;
}

}  // namespace

SimProgrammer make_sim_programmer(const std::string& keys, std::string& error) {
  SimProgrammer made;
  std::unique_ptr<sim::Programmer> programmer = sim::open_programmer(
      split_keys(keys), [] { throw StrictStop{}; }, error);
  if (!programmer) return made;
  made.programmer = programmer.get();
  made.backend = std::move(programmer);
  return made;
}

}  // namespace mova::vport
