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

namespace mova::c509 {

// The codes a chip row programs with, one field per command above.
struct Commands {
  std::uint8_t load_data;
  std::uint8_t read_data;
  std::uint8_t begin_programming;
  std::uint8_t end_programming;
};

// The PIC12C5XX family's.
inline constexpr Commands pic12c5xx_commands{command::load_data, command::read_data,
                                             command::begin_programming, command::end_programming};

}  // namespace mova::c509
