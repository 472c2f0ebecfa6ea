// movaf84's memory map as HEX records reach it: program memory, the
// ID/configuration area and the data EEPROM, in that order.
#pragma once

#include "core/hex_image.h"

namespace mova::f84 {

// Program memory 0x000-0x3FF, ID and configuration 0x2000-0x2007, data
// EEPROM 0x2100-0x213F, with the reader's region rule for them.
DeviceLimits pic16f84_limits();

}  // namespace mova::f84
