// mova.ini: one number, timer_base, the unit_delay count that lasts 0.1 ms
// on this machine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "core/console.h"
#include "core/line_port.h"
#include "core/text_line.h"

namespace mova {

// The value of one to five decimal digits (the first not 0). Values above
// 65535 are limited to 65535: a longer delay is always safe, a wrapped one
// would make every programming wait too short.
std::uint16_t decimal_value(std::string_view digits);

// What the first line of the settings file holds.
struct CalibrationLine {
  bool has_value = false;   // false: no number in the line
  std::uint16_t timer_base = 0;
};

// Reads the first line of the settings file. A line that cannot be read
// (no LF after a CR, too long, a read error) prints its message, sets
// abort_flag and says on stderr why, naming mova.ini.
CalibrationLine read_calibration_line(std::FILE* settings_stream, LineBuffer& buffer,
                                      Console& console, bool& abort_flag);

// Prints the timer base and sets the two delay counts from it, or warns
// that the defaults stay. Returns 0 when a value was taken, 1 when not.
int apply_calibration(const CalibrationLine& line, Console& console, LineRecord& line_record);

// Both steps in one. Returns 0 when a value was taken, 1 when not (read
// error or no number).
int read_calibration(std::FILE* settings_stream, LineBuffer& buffer, Console& console,
                     LineRecord& line_record, bool& abort_flag);

}  // namespace mova
