// movaf84's memory map as the shared HEX code takes it: the limits of a
// chip row.
#pragma once

#include "core/hex_image.h"
#include "f84/chip_table.h"

namespace mova::f84 {

DeviceLimits limits_of(const ChipRow& chip);

}  // namespace mova::f84
