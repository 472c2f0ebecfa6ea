// Why a HEX file was refused, or what looks wrong with one that loads, told
// in words on stderr: the console's messages give only a fault number
// ("ファイル異常：０３；"), which says nothing about which line, what in it,
// or, for the most common case, that the file is in the 32-bit form
// (gpasm's default) and how to make one in the form the programs read.
//
// The reader calls these as it goes; they print and change nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/console.h"
#include "core/hex_image.h"
#include "core/hex_reader.h"
#include "core/stderr_notice.h"

namespace mova {

// A fault of the line reader, before any record is looked at.
enum class HexLineFault { too_long, cr_without_lf, read_error };

class HexDiagnosis {
 public:
  HexDiagnosis(Console& console, std::string_view file_name, const DeviceLimits& limits);

  // Every line that reaches the record parser, before it is parsed: notes
  // the first record of the 32-bit form (extended or start address).
  void saw_line(int line_number, std::string_view line);

  // The record on the line was refused with this outcome. The reader is as
  // the parser left it.
  void refused_record(int line_number, std::string_view line, RecordOutcome outcome,
                      const HexReader& reader) const;
  // The line reader stopped at this line (error_number: errno of a read error).
  void refused_line(int line_number, std::string_view line, HexLineFault fault,
                    int error_number) const;
  // The reading ended at this line, a short one or the end of the file,
  // before any word was read; unread_records records came after it.
  void nothing_read(int line_number, std::string_view line, bool at_end_of_file,
                    int unread_records) const;

  // A record that the parser took, refused before its words are used: one
  // of the 16-bit form, or one with a character that is no hex digit at
  // the column given.
  void refused_inhx16(int line_number, std::string_view line) const;
  void refused_non_hex(int line_number, std::string_view line, std::size_t column) const;

  // The file loaded, but its reading ended at a short line that is not the
  // end record, and unread_records records came after it.
  void warn_unread_records(int line_number, std::string_view line, int unread_records) const;

  // The file loaded, but its last record was followed by the end of the file
  // instead of the end record: it may have been cut short.
  void warn_no_end_record(int last_line) const;

  // The file loaded, but a record of the 32-bit form was among its lines:
  // it was read as data, a word the program never meant.
  void warn_if_wide_form() const;

  // True for a line that is an end record (type 01), whatever its length.
  static bool is_end_record(std::string_view line);

 private:
  // Begins a notice with the file, the line number and the record.
  void begin(StderrNotice& notice, int line_number, std::string_view line) const;
  // Names a character that is no hex digit, at a column counted from 1.
  void add_non_hex(StderrNotice& notice, std::string_view line, std::size_t column) const;
  // Adds the 16-bit form's explanation.
  void add_inhx16(StderrNotice& notice) const;
  // Adds the 32-bit form's explanation when the file is in that form.
  void add_wide_form(StderrNotice& notice, int line_number, std::string_view line) const;

  Console& console_;
  std::string file_name_;  // as it can be shown
  const DeviceLimits& limits_;
  int wide_form_line_ = 0;  // first line of a 32-bit form record, 0: none yet
  int wide_form_type_ = 0;
};

}  // namespace mova
