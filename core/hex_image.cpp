#include "core/hex_image.h"

#include <algorithm>
#include <iterator>

namespace mova {

DeviceLimits pic16f84_limits() { return DeviceLimits{}; }

DeviceLimits pic12c509_limits(bool c508_mode) {
  DeviceLimits limits;
  limits.map = MemoryMap::pic12c509;
  limits.program_last = c508_mode ? 0x1FF : 0x3FF;
  limits.config_base = 0;
  limits.config_word_address = 0xFFF;
  limits.config_last = 0;
  limits.data_base = 0;
  limits.data_last = 0;
  return limits;
}

void clear_image(ProgramImage& image) {
  std::fill(std::begin(image.program_cells), std::end(image.program_cells), 0xFFFF);
  std::fill(std::begin(image.config_cells), std::end(image.config_cells), 0xFFFF);
  std::fill(std::begin(image.data_cells), std::end(image.data_cells), 0xFFFF);
}

void init_image(ProgramImage& image, const DeviceLimits& limits) {
  image = ProgramImage{};
  clear_image(image);
  image.config_word = 0xFFFF;
  if (limits.map == MemoryMap::pic16f84) {
    image.config_end = limits.config_base;
    image.data_end = limits.data_base;
  }
}

}  // namespace mova
