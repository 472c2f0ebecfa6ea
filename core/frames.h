// The serial programming frames of the PIC16F84 and PIC12C5XX families:
// 6-bit commands and 16-clock data frames, least significant bit first.
#pragma once

#include <cstdint>

#include "core/line_port.h"

namespace mova {

void send_command(Hardware& hw, std::uint8_t code);
void load_word(Hardware& hw, std::uint8_t code, std::uint16_t data);
std::uint16_t read_word(Hardware& hw, std::uint8_t code);
void increment_address(Hardware& hw);

}  // namespace mova
