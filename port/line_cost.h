// What a slow line change costs a whole run.
//
// Bit-banging makes one system call per line change and one per sample of
// the data-in line. On a UART on the motherboard or a PCI card such a call
// takes microseconds; through a USB serial adapter each one is a USB control
// transfer of about a millisecond, and a chip then takes minutes.
#pragma once

#include <cstdint>
#include <string>

namespace mova {

// A full chip: the 1K program words of both the PIC16F84 and the PIC12C509,
// each written, read back at once, and read again in the verify pass.
inline constexpr std::uint64_t full_chip_words = 1024;
// Per word, with the data word half ones: Load Data, Begin Programming, Read
// Data and Increment Address to write it, Read Data and Increment Address to
// verify it.
inline constexpr std::uint64_t line_calls_per_word = 271;
// The delay loops of those frames and the 10 ms programming wait, in us with
// the delays calibrated (bit_delay 10 us, unit_delay 0.1 ms).
inline constexpr std::uint64_t paced_us_per_word = 12270;

// The expected duration of a full chip when each line call costs call_us.
std::uint64_t full_chip_us(double call_us);

// A one-line warning when line calls are slow enough to at least double the
// time of a full chip, else an empty text.
std::string slow_port_warning(const std::string& path, double call_us, bool on_usb);

}  // namespace mova
