// Reading the user's Intel HEX file (8-bit merged records, each 16-bit chip
// word stored low byte first at byte address 2 x word address) into the
// program image.
//
// Two layers. parse_hex_digits and parse_hex_record work on the text of one
// line, the image and the reader state only: no console, no file, so they can
// be driven from tables and fuzzed. load_hex_file reads the lines, prints the
// messages and the summary, and sets abort_flag.
//
// The reading is lenient on purpose: record types and checksums are never
// examined. It is strict about the memory map: records must ascend, and every
// record must lie inside one area of the chip.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

#include "core/console.h"
#include "core/hex_image.h"
#include "core/text_line.h"

namespace mova {

// The state that carries from one record to the next.
struct HexReader {
  std::int16_t next_address = 0;  // lowest word address the next record may start at
  // The reader's position in the chip's areas (DeviceLimits::areas); it
  // only moves forward, and may pass over an area.
  int area = 0;
  int area_index = 0;  // index of the next cell in the current area's cells
};

// What one record did. Every outcome after end_of_data is an error with its
// own message (record_error_message).
enum class RecordOutcome {
  stored,       // the record's words are in the image
  end_of_data,  // a record without words after data: loading ends quietly
  no_colon,             // column 0 is not ':'
  cut_in_length,        // 01: the line ends in the length field
  no_data,              // a record without words before any data record
  cut_in_address,       // 02: the line ends in the address field
  not_ascending,        // 03: the record starts below next_address
  outside_map,          // 04: from the first area, the address lies in no later area
  too_many_id_words,    // 05A: a record in an area with more words than the area takes
  outside_config,       // 05: from a middle area, neither in it nor in a later one
  config_word_count,    // 06A: a record in an area with other than the words it takes
  outside_last_area,    // 06: beyond the last area
  cut_in_word_digit_1,  // 07 .. 10: the line ends at the first .. fourth
  cut_in_word_digit_2,  //   character of a data word
  cut_in_word_digit_3,
  cut_in_word_digit_4,
  program_overrun,      // 11: a record of the first area ends beyond it
  config_overrun,       // 12: a record of a middle area ends beyond it
  last_area_overrun,    // 13: a record of the last area ends beyond it
};

// The console text of an error outcome; empty for stored and end_of_data.
std::string_view record_error_message(RecordOutcome outcome);

// The value of at most four hexadecimal digits at the start of the text
// (either case). The first other character, or the end of the text, ends the
// number; no character is ever refused, so "1G" reads as 0x1 and "G1" as 0.
std::uint16_t parse_hex_digits(std::string_view text);

// Takes one line (without its line end) and stores its words. The end of the
// text and a NUL byte inside it both count as the end of the line. Words of a
// record that fails after its data was read stay in the image; nothing is ever
// stored outside the image's arrays.
RecordOutcome parse_hex_record(std::string_view line, ProgramImage& image,
                               const DeviceLimits& limits, HexReader& reader);

// The checksum after a record's data. The reading never depends on it, but a
// wrong one means a file damaged in copying or editing, which the verify
// cannot catch: it compares the chip with the same damaged data.
enum class RecordChecksum { absent, right, wrong };
RecordChecksum record_checksum(std::string_view line);

// Prints the decoded configuration word of the running program.
using ConfigWordPrinter = std::function<void(Console&, std::uint16_t)>;

// What the running program tells the loader.
struct HexLoadOptions {
  std::string_view file_name;  // shown in the summary
  ConfigWordPrinter print_config_word;
  // Records left unread after a short line stop the loading unless the user
  // confirms: for a chip that cannot be erased, where a burn of part of the
  // file cannot be mended.
  bool confirm_unread_records = false;
};

// What the loader reads from and reports to: the HEX file, the line buffer it
// reads it through, the console, and the run's abort flag.
struct HexSource {
  std::FILE* stream;
  LineBuffer& line_buffer;
  Console& console;
  bool& abort_flag;
};

// Presets the image, reads source.stream line by line into it and prints the
// summary. Returns 0 when loaded, 1 when an error was reported (the message
// is printed and source.abort_flag set; no summary then). Reading
// ends quietly at any line of 11 characters or fewer (the end record
// ":00000001FF", a blank line), at a record without words after data, and at
// the end of the file. Records whose checksum is present and wrong load as
// the others do; once the file is loaded, one warning on stderr names the
// first such line and their count, before anything reaches the chip.
// A short line that is not the end record, with records after it, is told
// the same way. A record of the 16-bit form, or one with a character that is
// no hex digit in its fields, is refused: its words are not the file's.
int load_hex_file(const HexSource& source, ProgramImage& image, const DeviceLimits& limits,
                  const HexLoadOptions& options);

}  // namespace mova
