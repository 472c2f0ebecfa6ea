// mova509's memory map as the shared HEX code takes it: the limits of a
// chip row.
#pragma once

#include "c509/chip_table.h"
#include "core/hex_image.h"

namespace mova::c509 {

DeviceLimits limits_of(const ChipRow& chip);

}  // namespace mova::c509
