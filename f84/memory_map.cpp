#include "f84/memory_map.h"

#include "core/hex_reader.h"

namespace mova::f84 {

namespace {

bool within(std::int16_t a, std::int16_t low, std::int16_t high) { return low <= a && a <= high; }

// program -> config (ID locations, configuration word) -> data (data EEPROM):
// the region a record starting at word address a belongs to, or the error.
RecordOutcome enter_region(std::int16_t a, int, ProgramImage& image, const DeviceLimits& limits,
                           Region& region) {
  const bool in_config = within(a, limits.config_base, limits.config_last);
  const bool in_data = within(a, limits.data_base, limits.data_last);
  switch (region) {
    case Region::program:
      if (a <= limits.program_last) {
        image.has_program = true;
      } else if (in_config) {
        region = Region::config;
        image.has_config = true;
      } else if (in_data) {
        region = Region::data;
        image.has_data = true;
      } else {
        return RecordOutcome::outside_map;
      }
      break;
    case Region::config:
      if (a <= limits.config_last) break;
      if (!in_data) return RecordOutcome::outside_config;
      region = Region::data;
      image.has_data = true;
      break;
    case Region::data:
    case Region::config_word:
      if (a > limits.data_last) return RecordOutcome::outside_last_area;
      break;
  }
  return RecordOutcome::stored;
}

}  // namespace

DeviceLimits pic16f84_limits() {
  DeviceLimits limits;
  limits.map = MemoryMap::pic16f84;
  limits.enter_region = enter_region;
  limits.program_last = 0x3FF;
  limits.config_base = 0x2000;
  limits.config_word_address = 0x2007;
  limits.config_last = 0x2007;
  limits.data_base = 0x2100;
  limits.data_last = 0x213F;
  return limits;
}

}  // namespace mova::f84
