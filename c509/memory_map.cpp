#include "c509/memory_map.h"

namespace mova::c509 {

DeviceLimits limits_of(const ChipRow& chip) {
  DeviceLimits limits;
  // This refers to the row's own array, so the row must outlive the limits.
  limits.areas = chip.areas;
  limits.program_last = chip.program().last;
  limits.config_word_address = chip.config_word_address;
  limits.calibration_address = chip.calibration_address;
  return limits;
}

}  // namespace mova::c509
