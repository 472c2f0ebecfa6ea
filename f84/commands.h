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

namespace mova::f84 {

// The codes a chip row programs with, one field per command above.
struct Commands {
  std::uint8_t load_configuration;
  std::uint8_t load_program_data;
  std::uint8_t load_data_memory;
  std::uint8_t read_program_data;
  std::uint8_t read_data_memory;
  std::uint8_t bulk_erase_setup_1;
  std::uint8_t bulk_erase_setup_2;
  std::uint8_t begin_erase_programming;
  std::uint8_t begin_programming_only;
};

// The PIC16F84 family's.
inline constexpr Commands pic16f84_commands{
    command::load_configuration, command::load_program_data,       command::load_data_memory,
    command::read_program_data,  command::read_data_memory,        command::bulk_erase_setup_1,
    command::bulk_erase_setup_2, command::begin_erase_programming, command::begin_programming_only};

}  // namespace mova::f84
