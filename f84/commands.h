// The serial programming commands of the 14-bit parts that movaf84 sends, as
// codes of a chip row, named as in Microchip's programming documents. A
// command that a chip lacks is absent from its row.
#pragma once

#include <cstdint>
#include <optional>

namespace mova::f84 {

struct Commands {
  std::uint8_t load_configuration;
  std::uint8_t load_program_data;
  std::uint8_t load_data_memory;
  std::uint8_t read_program_data;
  std::uint8_t read_data_memory;
  // Erases the location, then writes the latch.
  std::optional<std::uint8_t> begin_erase_programming = std::nullopt;
  // Writes the latch without erasing: bits only go from 1 to 0.
  std::optional<std::uint8_t> begin_programming_only = std::nullopt;
  // Commands 1 and 7 around a Begin Erase/Programming Cycle make up the
  // code-protect disable sequence.
  std::optional<std::uint8_t> bulk_erase_setup_1 = std::nullopt;
  std::optional<std::uint8_t> bulk_erase_setup_2 = std::nullopt;
  std::optional<std::uint8_t> bulk_erase_program = std::nullopt;
  std::optional<std::uint8_t> bulk_erase_data = std::nullopt;
};

// The PIC16F84's and PIC16C84's.
inline constexpr Commands pic16f84_commands{.load_configuration = 0,
                                            .load_program_data = 2,
                                            .load_data_memory = 3,
                                            .read_program_data = 4,
                                            .read_data_memory = 5,
                                            .begin_erase_programming = 8,
                                            .bulk_erase_setup_1 = 1,
                                            .bulk_erase_setup_2 = 7,
                                            .bulk_erase_program = 9,
                                            .bulk_erase_data = 0x0B};

// The PIC16F84A's: the same, and Begin Programming Only Cycle.
inline constexpr Commands pic16f84a_commands = [] {
  Commands commands = pic16f84_commands;
  commands.begin_programming_only = 0x18;
  return commands;
}();

// The PIC16F627A/628A/648A's: code 8 programs without erasing, and only the
// bulk erases clear memory.
inline constexpr Commands pic16f62xa_commands{.load_configuration = 0,
                                              .load_program_data = 2,
                                              .load_data_memory = 3,
                                              .read_program_data = 4,
                                              .read_data_memory = 5,
                                              .begin_programming_only = 8,
                                              .bulk_erase_program = 9,
                                              .bulk_erase_data = 0x0B};

}  // namespace mova::f84
