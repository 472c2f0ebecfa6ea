// The serial programming commands of the PIC16F84 family that movaf84 sends,
// named as in Microchip's PIC16F84 programming document.
#pragma once

#include <cstdint>

namespace mova::f84::command {

inline constexpr std::uint8_t load_configuration = 0;
inline constexpr std::uint8_t load_program_data = 2;
inline constexpr std::uint8_t load_data_memory = 3;
inline constexpr std::uint8_t read_program_data = 4;
inline constexpr std::uint8_t read_data_memory = 5;
// Commands 1 and 7 around a Begin Erase/Programming Cycle make up the
// code-protect disable sequence.
inline constexpr std::uint8_t bulk_erase_setup_1 = 1;
inline constexpr std::uint8_t bulk_erase_setup_2 = 7;
inline constexpr std::uint8_t begin_erase_programming = 8;
// PIC16F84A only: programs without erasing first.
inline constexpr std::uint8_t begin_programming_only = 0x18;

}  // namespace mova::f84::command
