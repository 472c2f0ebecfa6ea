#include "core/hex_reader.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "core/confirm.h"
#include "core/hex_diagnosis.h"
#include "core/hex_digit.h"
#include "core/hex_record_form.h"
#include "core/messages.h"
#include "core/printable_text.h"
#include "core/stderr_line.h"
#include "core/text_line.h"

namespace mova {

namespace {

// The character at a column; the end of the text reads as the NUL that ends
// every line in the line buffer.
char column(std::string_view line, std::size_t index) {
  return index < line.size() ? line[index] : '\0';
}

// True when a NUL is met in the columns [first, first + count).
bool ends_within(std::string_view line, std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i) {
    if (column(line, i) == '\0') return true;
  }
  return false;
}

// The faults of a record that ends beyond its area, and of one whose address
// lies in no later area, by the area's place: first, middle or last.
RecordOutcome overrun_of(std::size_t at, std::size_t count) {
  if (at == 0) return RecordOutcome::program_overrun;
  return at + 1 == count ? RecordOutcome::last_area_overrun : RecordOutcome::config_overrun;
}

RecordOutcome outside_of(std::size_t at, std::size_t count) {
  if (at + 1 == count) return RecordOutcome::outside_last_area;
  return at == 0 ? RecordOutcome::outside_map : RecordOutcome::outside_config;
}

void enter(ProgramImage& image, const HexArea& area) {
  if (bool* flag = flag_of(image, area.cells)) *flag = true;
}

// The area a record starting at word address a, of the given words, belongs
// to: the reader's own, or a later one it moves on to. The word rules are
// those of the area the reader is in when the record starts.
RecordOutcome enter_area(std::int16_t a, int words, ProgramImage& image,
                         const DeviceLimits& limits, HexReader& reader) {
  const std::span<const HexArea> areas = limits.areas;
  const auto at = static_cast<std::size_t>(reader.area);
  const HexArea& current = areas[at];
  if (current.most_record_words != 0 && words > current.most_record_words) {
    return RecordOutcome::too_many_id_words;
  }
  if (current.exact_record_words != 0 && words != current.exact_record_words) {
    return RecordOutcome::config_word_count;
  }
  if (a <= current.last) {
    enter(image, current);
    return RecordOutcome::stored;
  }
  for (std::size_t next = at + 1; next < areas.size(); ++next) {
    if (areas[next].base <= a && a <= areas[next].last) {
      reader.area = static_cast<int>(next);
      enter(image, areas[next]);
      return RecordOutcome::stored;
    }
  }
  return outside_of(at, areas.size());
}

constexpr RecordOutcome cut_in_word[] = {
    RecordOutcome::cut_in_word_digit_1, RecordOutcome::cut_in_word_digit_2,
    RecordOutcome::cut_in_word_digit_3, RecordOutcome::cut_in_word_digit_4};

}  // namespace

std::string_view record_error_message(RecordOutcome outcome) {
  switch (outcome) {
    case RecordOutcome::stored:
    case RecordOutcome::end_of_data:
      return {};
    case RecordOutcome::no_colon:
      return tr_noop("’：’が有りません！");
    case RecordOutcome::cut_in_length:
      // TRANSLATORS: the numbered faults keep their numbers in every language.
      return tr_noop("ファイル異常：０１；");
    case RecordOutcome::no_data:
      return tr_noop("書き込みデータが有りません！");
    case RecordOutcome::cut_in_address:
      return tr_noop("ファイル異常：０２；");
    case RecordOutcome::not_ascending:
      return tr_noop("ファイル異常：０３；");
    case RecordOutcome::outside_map:
      return tr_noop("ファイル異常：０４；");
    case RecordOutcome::too_many_id_words:
      return tr_noop("ファイル異常：０５Ａ；");
    case RecordOutcome::outside_config:
      return tr_noop("ファイル異常：０５；");
    case RecordOutcome::config_word_count:
      return tr_noop("ファイル異常：０６Ａ；");
    case RecordOutcome::outside_last_area:
      return tr_noop("ファイル異常：０６；");
    case RecordOutcome::cut_in_word_digit_1:
      return tr_noop("ファイル異常：０７；");
    case RecordOutcome::cut_in_word_digit_2:
      return tr_noop("ファイル異常：０８；");
    case RecordOutcome::cut_in_word_digit_3:
      return tr_noop("ファイル異常：０９；");
    case RecordOutcome::cut_in_word_digit_4:
      return tr_noop("ファイル異常：１０；");
    case RecordOutcome::program_overrun:
      return tr_noop("ファイル異常：１１；");
    case RecordOutcome::config_overrun:
      return tr_noop("ファイル異常：１２；");
    case RecordOutcome::last_area_overrun:
      return tr_noop("ファイル異常：１３；");
  }
  return {};
}

std::uint16_t parse_hex_digits(std::string_view text) {
  unsigned value = 0;
  for (std::size_t i = 0; i < text.size() && i < 4; ++i) {
    const int digit = hex_digit_value(text[i]);
    if (digit < 0) break;
    value = (value << 4) | static_cast<unsigned>(digit);
  }
  return static_cast<std::uint16_t>(value);
}

RecordOutcome parse_hex_record(std::string_view line, ProgramImage& image,
                               const DeviceLimits& limits, HexReader& reader) {
  if (column(line, 0) != ':') return RecordOutcome::no_colon;

  if (ends_within(line, 1, 2)) return RecordOutcome::cut_in_length;
  // An odd length loses its last byte.
  const int words = parse_hex_digits(line.substr(1, 2)) / 2;
  if (words == 0) {
    const bool before_any_data = reader.next_address == 0 && reader.area == 0;
    return before_any_data ? RecordOutcome::no_data : RecordOutcome::end_of_data;
  }

  if (ends_within(line, 3, 4)) return RecordOutcome::cut_in_address;
  // Byte addresses 0x8000-0xFFFE give negative word addresses, which never
  // pass the ascending test; 0xFFFF gives word address 0.
  const auto byte_address = static_cast<std::int16_t>(parse_hex_digits(line.substr(3, 4)));
  const auto a = static_cast<std::int16_t>(byte_address / 2);
  if (a < reader.next_address) return RecordOutcome::not_ascending;

  const RecordOutcome area_test = enter_area(a, words, image, limits, reader);
  if (area_test != RecordOutcome::stored) return area_test;

  const auto place = static_cast<std::size_t>(reader.area);
  const HexArea& area = limits.areas[place];
  const std::span<std::uint16_t> cells = cells_of(image, area.cells);
  std::int16_t* const mark = mark_of(image, area.cells);
  reader.next_address = a;
  reader.area_index = a - area.base;

  // The record type (columns 7-8) is skipped, whatever it holds.
  std::size_t at = 9;
  for (int w = 0; w < words; ++w, at += 4) {
    for (std::size_t k = 0; k < 4; ++k) {
      if (column(line, at + k) == '\0') return cut_in_word[k];
    }
    // Low byte first in the file: c1 c2 c3 c4 is the word c3 c4 c1 c2.
    const char swapped[4] = {line[at + 2], line[at + 3], line[at], line[at + 1]};
    const std::uint16_t value = parse_hex_digits(std::string_view(swapped, 4));
    if (area.cells == ImageCells::config_word) {
      image.config_word = value;
    } else if (reader.area_index >= 0 && static_cast<std::size_t>(reader.area_index) < cells.size()) {
      cells[static_cast<std::size_t>(reader.area_index)] = value;
    }
    if (reader.next_address == limits.calibration_address) image.has_calibration = true;
    if (reader.next_address == limits.config_word_address) image.has_config_word = true;
    ++reader.next_address;
    ++reader.area_index;
  }

  const auto record_last = static_cast<std::int16_t>(reader.next_address - 1);
  if (mark != nullptr) *mark = record_last;
  if (record_last > area.last) return overrun_of(place, limits.areas.size());
  return RecordOutcome::stored;
}

namespace {

void print_summary(Console& console, const ProgramImage& image, const DeviceLimits& limits,
                   const HexLoadOptions& options) {
  // The name is shown as it was typed, in the console's own encoding.
  console.print(tr("データファイル ------ [ "));
  console.print_native(options.file_name);
  console.print(" ]\n\n");
  for (const HexArea& area : limits.areas) {
    if (*area.summary == '\0' || !flag_of(image, area.cells)) continue;
    const std::int16_t* mark = mark_of(const_cast<ProgramImage&>(image), area.cells);
    console.format(tr(area.summary), *mark - area.base + 1);
  }
  // A file whose program data is a single word at address 0 is taken for
  // one without a program here, and its word is not shown.
  const HexArea* word_area = area_at(limits.areas, limits.config_word_address);
  if (image.has_config_word && image.program_end != 0 && options.print_config_word &&
      word_area != nullptr) {
    const std::span<const std::uint16_t> cells = cells_of(image, word_area->cells);
    options.print_config_word(
        console, cells[static_cast<std::size_t>(limits.config_word_address - word_area->base)]);
  }
}

}  // namespace

RecordChecksum record_checksum(std::string_view line) {
  const auto byte_at = [&line](std::size_t at) { return hex_byte_at(line, at); };
  const int length = byte_at(1);
  if (length < 0) return RecordChecksum::absent;
  // Length, two address bytes, type and data, then the checksum.
  const std::size_t checksum_at = 1 + 2 * (4 + static_cast<std::size_t>(length));
  if (byte_at(checksum_at) < 0) return RecordChecksum::absent;
  unsigned sum = 0;
  for (std::size_t at = 1; at <= checksum_at; at += 2) {
    const int byte = byte_at(at);
    if (byte < 0) return RecordChecksum::wrong;
    sum += static_cast<unsigned>(byte);
  }
  return (sum & 0xFF) == 0 ? RecordChecksum::right : RecordChecksum::wrong;
}

namespace {

// The records after the line the reading ended at, up to an end record: the
// rest of the file is read as it is, with no limit to a line's length and no
// message, only to count them.
int count_unread_records(std::FILE* stream) {
  int count = 0;
  std::string line;
  int c;
  do {
    c = std::fgetc(stream);
    if (c != EOF && c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (HexDiagnosis::is_end_record(line)) break;
    if (!line.empty() && line[0] == ':') ++count;
    line.clear();
  } while (c != EOF);
  return count;
}

void warn_of_checksums(const HexLoadOptions& options, int first_line, int count) {
  const std::string name = printable_text(options.file_name);
  const std::string message =
      count == 1 ? "warning: " + name + " line " + std::to_string(first_line) +
                       ": the record's checksum is wrong; the file may be damaged, check it "
                       "before writing"
                 : "warning: " + name + ": " + std::to_string(count) +
                       " records have a wrong checksum, the first on line " +
                       std::to_string(first_line) +
                       "; the file may be damaged, check it before writing";
  say_on_stderr(running_program_name(), message);
}

}  // namespace

int load_hex_file(const HexSource& source, ProgramImage& image, const DeviceLimits& limits,
                  const HexLoadOptions& options) {
  Console& console = source.console;
  std::FILE* stream = source.stream;
  bool& abort_flag = source.abort_flag;
  HexReader reader;
  HexDiagnosis diagnosis(console, options.file_name, limits);
  clear_image(image);
  int line_number = 0;
  int first_wrong_checksum = 0;
  int wrong_checksums = 0;
  bool ended_without_end_record = false;
  int last_record_line = 0;
  bool ended_at_end_of_file = false;
  int short_line = 0;  // the short line the reading ended at, with records after it
  int unread_records = 0;
  std::string short_line_text;
  while (true) {
    const unsigned n = read_text_line(stream, source.line_buffer, console, abort_flag);
    ++line_number;
    const std::string_view line(source.line_buffer.text, n);
    if (abort_flag) {
      const int error_number = errno;
      diagnosis.refused_line(line_number, line,
                             n > LineBuffer::capacity   ? HexLineFault::too_long
                             : std::ferror(stream) != 0 ? HexLineFault::read_error
                                                        : HexLineFault::cr_without_lf,
                             error_number);
      break;
    }
    if (n <= 11) {
      // A short line at the very end that is not the end record: the file
      // was cut off after its last whole record, or inside a short one.
      ended_at_end_of_file = std::feof(stream) != 0;
      ended_without_end_record = ended_at_end_of_file && !HexDiagnosis::is_end_record(line);
      // A blank line or a short comment ends the reading as the end record
      // does; what comes after it is lost to the chip without a word.
      if (!ended_at_end_of_file && !HexDiagnosis::is_end_record(line)) {
        short_line_text.assign(line);
        unread_records = count_unread_records(stream);
        if (unread_records > 0) short_line = line_number;
      }
      break;
    }
    diagnosis.saw_line(line_number, line);
    const RecordOutcome outcome = parse_hex_record(line, image, limits, reader);
    if (outcome != RecordOutcome::stored && outcome != RecordOutcome::end_of_data) {
      console.put_line(tr(record_error_message(outcome)));
      abort_flag = true;
      diagnosis.refused_record(line_number, line, outcome, reader);
      break;
    }
    // The reader takes these at their word; their words are not the file's.
    if (is_inhx16_record(line)) {
      abort_flag = true;
      diagnosis.refused_inhx16(line_number, line);
      break;
    }
    if (outcome == RecordOutcome::end_of_data) break;
    if (const std::size_t column = first_non_hex_column(line); column != std::string_view::npos) {
      abort_flag = true;
      diagnosis.refused_non_hex(line_number, line, column);
      break;
    }
    if (record_checksum(line) == RecordChecksum::wrong && wrong_checksums++ == 0) {
      first_wrong_checksum = line_number;
    }
    last_record_line = line_number;
    if (std::feof(stream) != 0) {
      // The last line had no line end: a record, but no end record after it.
      ended_without_end_record = true;
      break;
    }
  }
  if (abort_flag) return 1;
  // A file that gave no word at all (empty, a comment or a blank first line,
  // not a HEX file) would otherwise be "written" or "verified" as if it were
  // a program.
  if (!image.has_program && !image.has_config && !image.has_data && !image.has_config_word) {
    console.put_line(tr(record_error_message(RecordOutcome::no_data)));
    diagnosis.nothing_read(line_number, std::string_view(source.line_buffer.text),
                           ended_at_end_of_file, unread_records);
    abort_flag = true;
    return 1;
  }
  print_summary(console, image, limits, options);
  if (wrong_checksums > 0) {
    console.flush();
    warn_of_checksums(options, first_wrong_checksum, wrong_checksums);
  }
  if (ended_without_end_record) diagnosis.warn_no_end_record(last_record_line);
  diagnosis.warn_if_wide_form();
  if (short_line != 0) {
    diagnosis.warn_unread_records(short_line, short_line_text, unread_records);
    if (options.confirm_unread_records &&
        !confirm(console, tr("読まれていないレコードが有ります。このまま進むには １，"
                             "中止は ０ ---- "))) {
      return 1;
    }
  }
  return 0;
}

}  // namespace mova
