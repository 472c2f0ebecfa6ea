// Comparing a file cell with the word the chip gave back, and the three-part
// report of the first disagreement.
#pragma once

#include <cstdint>

#include "core/console.h"
#include "core/line_port.h"
#include "f84/compare_masks.h"

namespace mova::f84 {

// Program and ID/configuration values are shown with 4 digits, data bytes
// with 2.
inline constexpr int word_digits = 4;
inline constexpr int byte_digits = 2;

// Returns 0 when the two agree under the masks; otherwise prints the report
// (write or verify header by stage) with both values as compared, and
// returns 1. A cell with bits the chip's word cannot give back fails by the
// file's fault, whatever is in the socket: the run's reads say so (hw).
int check_word(Console& console, Hardware& hw, Stage stage, int address, std::uint16_t cell,
               std::uint16_t read_back, CompareMasks masks, int digits);

}  // namespace mova::f84
