// movaf84's memory map as the shared HEX code takes it: the limits of a
// chip row.
#pragma once

#include "core/hex_image.h"
#include "f84/chip_table.h"

namespace mova::f84 {

DeviceLimits limits_of(const ChipRow& chip);

// The PIC16F84's: program memory 0x000-0x3FF, ID and configuration
// 0x2000-0x2007, data EEPROM 0x2100-0x213F.
DeviceLimits pic16f84_limits();

}  // namespace mova::f84
