// The serial programming commands of the 12-bit parts that mova509 sends,
// as codes of a chip row: the PIC12C5XX family's, and the flash parts', which
// add Bulk Erase. A command the chip lacks is absent from its row.
#pragma once

#include <cstdint>
#include <optional>

namespace mova::c509 {

struct Commands {
  std::uint8_t load_data;
  std::uint8_t read_data;
  std::uint8_t begin_programming;
  std::uint8_t end_programming;
  std::optional<std::uint8_t> bulk_erase_program = std::nullopt;
};

// Named as in Microchip's PIC12C5XX programming document.
inline constexpr Commands pic12c5xx_commands{
    .load_data = 2, .read_data = 4, .begin_programming = 8, .end_programming = 14};

// The flash successors: the same codes, and Bulk Erase Program Memory.
inline constexpr Commands pic12f5xx_commands{.load_data = 2,
                                             .read_data = 4,
                                             .begin_programming = 8,
                                             .end_programming = 14,
                                             .bulk_erase_program = 9};

}  // namespace mova::c509
