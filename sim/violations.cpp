/*
 * Formats one log entry as text: time 12 and "x" give "note at 12 us: x", without a newline.
 */
#include "sim/violations.h"

namespace mova::sim {

std::string violation_line(const Violation& violation) {
  return "protocol violation at " + std::to_string(violation.time_us) +
         " us: " + violation.what;
}

std::string note_line(const ChipNote& note) {
  return "note at " + std::to_string(note.time_us) + " us: " + note.what;
}

}  // namespace mova::sim
