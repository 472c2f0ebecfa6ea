// What the chip operations of both programs print while they walk a chip's
// memory: the progress line of each address and the report of the first
// address whose contents are not what they should be.
#pragma once

#include <string_view>

#include "core/console.h"
#include "core/messages.h"

namespace mova {

inline constexpr std::string_view write_error_header = tr_noop("書き込みＥｒｒ発生！\n");
inline constexpr std::string_view verify_error_header = tr_noop("ヴェリファイＥｒｒ発生！\n");
inline constexpr std::string_view erase_error_header = tr_noop("イレース Ｅｒｒ発生！\n");

// "[ %04xH ]\r" before the work on an address: each address overwrites the
// previous one on the same console line.
void print_progress(Console& console, int address);

// The header line, then on one line the address, the file's value and the
// chip's value, each value as at least `digits` hexadecimal digits.
void report_mismatch(Console& console, std::string_view header, int address, unsigned file_value,
                     unsigned rom_value, int digits);

// The same report without the file's value, for a location that is not
// erased.
void report_not_blank(Console& console, std::string_view header, int address, unsigned rom_value,
                      int digits);

}  // namespace mova
