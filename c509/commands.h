// The serial programming commands of the PIC12C5XX family that mova509
// sends, named as in Microchip's PIC12C5XX programming document.
#pragma once

#include <cstdint>

namespace mova::c509::command {

inline constexpr std::uint8_t load_data = 2;
inline constexpr std::uint8_t read_data = 4;
inline constexpr std::uint8_t begin_programming = 8;
inline constexpr std::uint8_t end_programming = 14;

}  // namespace mova::c509::command
