// mova509's memory map as HEX records reach it: program memory, the four ID
// words after it, then the configuration word at 0xFFF.
#pragma once

#include "core/hex_image.h"

namespace mova::c509 {

// program_last is 0x3FF, or 0x1FF in 12C508 mode.
DeviceLimits pic12c509_limits(bool c508_mode);

}  // namespace mova::c509
