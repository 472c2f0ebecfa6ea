#include "c509/memory_map.h"

#include "core/hex_reader.h"

namespace mova::c509 {

namespace {

// program -> config (the four ID words) -> config_word, with the word-count
// rules of records that begin inside config or config_word.
RecordOutcome enter_region(std::int16_t a, int words, ProgramImage& image,
                           const DeviceLimits& limits, Region& region) {
  const std::int16_t last = limits.program_last;
  const std::int16_t word_address = limits.config_word_address;
  switch (region) {
    case Region::program:
      if (a <= last) {
        image.has_program = true;
      } else if (a <= last + 4) {
        region = Region::config;
        image.has_config = true;
      } else if (a == word_address) {
        region = Region::config_word;
      } else {
        return RecordOutcome::outside_map;
      }
      break;
    case Region::config:
      if (words > 4) return RecordOutcome::too_many_id_words;
      if (a <= last + 4) break;
      if (a != word_address) return RecordOutcome::outside_config;
      region = Region::config_word;
      break;
    case Region::config_word:
    case Region::data:
      if (words != 1) return RecordOutcome::config_word_count;
      if (a > word_address) return RecordOutcome::outside_last_area;
      break;
  }
  return RecordOutcome::stored;
}

}  // namespace

DeviceLimits pic12c509_limits(bool c508_mode) {
  DeviceLimits limits;
  limits.map = MemoryMap::pic12c509;
  limits.enter_region = enter_region;
  limits.program_last = c508_mode ? 0x1FF : 0x3FF;
  limits.config_word_address = 0xFFF;
  return limits;
}

}  // namespace mova::c509
