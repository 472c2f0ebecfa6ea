// Writing the whole program image as an Intel HEX file, for a read-out.
//
// The file has the layout the reader takes: 8-bit merged records, each
// 16-bit word low byte first at byte address 2 x word address, upper-case
// digits, CR LF after every line. Every area is written in full, in a fixed
// order, whatever the image's flags say; cells are written unchanged.
//
// Two layers, as in the reader: the record builder (byte_to_hex,
// append_out_char, build_hex_record) only makes line text; flush_out_line
// and write_hex_file write it to the stream and count it on the console.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "core/console.h"
#include "core/hex_image.h"

namespace mova {

// One output line under assembly: at most 254 characters, its CR LF and
// terminating NUL included.
struct OutLine {
  static constexpr int capacity = 256;
  char out_line[capacity] = {};
  int out_length = 0;
};

// The two upper-case digits of a byte, high nibble first, and a NUL.
void byte_to_hex(std::uint8_t byte, char (&digits)[3]);

// Stores the character and returns 0, or drops it and returns 1 once the
// line holds 254 characters.
int append_out_char(OutLine& line, char c);

// Appends one record to the line: ':' then length (2 x words), the byte
// address (2 x word_address), the type, each word low byte first, and the
// checksum (two's complement of the low 8 bits of the sum of all bytes
// before it). At most 8 words.
void build_hex_record(OutLine& line, std::int16_t word_address, std::uint8_t type,
                      std::span<const std::uint16_t> words);

// The writing side: one output stream and the count of lines written to it.
struct HexOutput {
  HexOutput(std::FILE* stream, Console& run_console) : hex_stream(stream), console(run_console) {}
  std::FILE* hex_stream;
  Console& console;
  OutLine line;
  std::int16_t lines_written = 0;
};

// Ends the line with CR LF, writes it and empties the buffer. On success
// counts it and shows the count as "F[nnnn]\r", so the counter rewrites
// itself in place; returns 0. When the stream refuses the line, prints
// "ファイルライトエラー！" and returns 1.
int flush_out_line(HexOutput& output);

// Writes the whole image to hex_stream: each of the chip's areas in its
// order, in records of up to 8 words, leaving out the locations the area
// marks untouched (movaf84: program memory, the four ID words at 0x2000, the
// configuration word at 0x2007, the data EEPROM; mova509: program memory,
// the four ID words after it, the configuration word at 0xFFF); then the end
// record.
//
// Returns 0 when every line reached the file, the final flush included, and
// 1 after a write error, which it has reported with "ファイルライトエラー！";
// nothing is written after a failed line. The stream stays open: the caller
// closes it.
int write_hex_file(std::FILE* hex_stream, const ProgramImage& image, const DeviceLimits& limits,
                   Console& console);

}  // namespace mova
