// The configuration word of the PIC16F84 (and of the 16C84 in its mode):
// asking for it when the HEX file leaves it out, and showing it decoded.
//
// Word layout (14 bits): FOSC1:FOSC0 in bits 1-0 (LP, XT, HS, RC), WDTE in
// bit 2, PWRTE in bit 3 and CP in bits 13-4. On the 16F84 PWRTE is active
// low and all ten CP bits are 0 for protection; on the 16C84 PWRTE is active
// high and CP is bit 4 alone, bits 13-5 left 0.
#pragma once

#include <cstdint>

#include "core/console.h"
#include "core/hex_image.h"
#include "f84/chip_table.h"

namespace mova::f84 {

// Asks the four questions (oscillator, power-up timer, watchdog, code
// protection), shows the word and asks for confirmation, again and again
// until the user confirms with 1. A pass with an answer out of range or not
// a number is asked again from the start, without a message. On
// confirmation the word goes into config_cells at 0x2007, config_end is
// raised to 0x2007 and has_config_word and has_config are set: returns 0.
// At the end of input returns 1 with the image unchanged: the run is
// declined rather than asked forever.
int config_dialog(Console& console, ProgramImage& image, const DeviceLimits& limits,
                  const ChipRow& chip);

// Five lines: heading, oscillator, power-up timer, watchdog, code protection,
// each bit read as the row's chip reads it.
void print_config_word(Console& console, std::uint16_t word, const ChipRow& chip);

}  // namespace mova::f84
