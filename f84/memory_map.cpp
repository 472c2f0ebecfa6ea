#include "f84/memory_map.h"

namespace mova::f84 {

DeviceLimits limits_of(const ChipRow& chip) {
  DeviceLimits limits;
  limits.areas = chip.areas;
  limits.program_last = chip.program().last;
  limits.config_word_address = chip.config_word_address;
  return limits;
}

}  // namespace mova::f84
