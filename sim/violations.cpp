#include "sim/violations.h"

namespace mova::sim {

std::string violation_line(const Violation& violation) {
  return "sim: protocol violation at " + std::to_string(violation.time_us) +
         " us: " + violation.what;
}

}  // namespace mova::sim
