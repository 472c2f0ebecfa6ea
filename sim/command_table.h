// The command tables of the chip families: which codes a chip knows, the
// frame that follows each, and what the family does with it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sim/serial_decoder.h"

namespace mova::sim {

template <typename Op>
struct CommandRow {
  std::uint8_t code;
  Frame frame;
  Op op;
  std::string_view name;  // as Microchip's programming document names it
};

// The row of this code, or null for a code the family does not know.
template <typename Op>
const CommandRow<Op>* find_command_row(std::span<const CommandRow<Op>> table, std::uint8_t code) {
  for (const CommandRow<Op>& row : table) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

}  // namespace mova::sim
