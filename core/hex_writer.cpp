/*
 * Turns a program image into HEX text on a stdio stream, one line at a time. write_hex_file goes
 * through the chip's areas, each area is cut into records, and each record is built in the single
 * line buffer held by HexOutput and then flushed. The flush empties that buffer, so every built
 * record must be flushed before the next is started. A nonzero result is passed straight up and
 * ends the writing.
 */
#include "core/hex_writer.h"

#include <algorithm>

#include "core/messages.h"

namespace mova {

namespace {

constexpr std::uint8_t data_record = 0x00;
constexpr std::uint8_t end_record = 0x01;
// A full record takes 1 + 2 x (4 + 16 + 1) = 43 characters, 46 with CR, LF and NUL, so it fits the
// buffer and the results of append_out_char can be ignored.
constexpr std::size_t words_per_record = 8;

void append_byte(OutLine& line, std::uint8_t byte, unsigned& sum) {
  char digits[3];
  byte_to_hex(byte, digits);
  append_out_char(line, digits[0]);
  append_out_char(line, digits[1]);
  sum += byte;
}

std::uint8_t low_byte(std::size_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Builds one record and writes its line.
int write_record(HexOutput& output, std::int16_t word_address, std::uint8_t type,
                 std::span<const std::uint16_t> words) {
  build_hex_record(output.line, word_address, type, words);
  return flush_out_line(output);
}

// Writes the cells from word address first on, in records of 8 words.
int write_area(HexOutput& output, std::int16_t first, std::span<const std::uint16_t> cells) {
  for (std::size_t i = 0; i < cells.size(); i += words_per_record) {
    // 20 cells give records of 8, 8 and 4 words.
    const std::size_t count = std::min(words_per_record, cells.size() - i);
    const auto address = static_cast<std::int16_t>(first + static_cast<int>(i));
    if (write_record(output, address, data_record, cells.subspan(i, count)) != 0) return 1;
  }
  return 0;
}

// Every area in full, in the chip's order, but for the locations no
// programmer touches; then the end record.
int write_areas(HexOutput& output, const ProgramImage& image, const DeviceLimits& limits) {
  for (const HexArea& area : limits.areas) {
    // last is inclusive, hence the + 1; the image must hold at least that many cells, as first()
    // does not check.
    const std::span<const std::uint16_t> cells =
        cells_of(image, area.cells).first(static_cast<std::size_t>(area.last - area.base + 1));
    // The gap is an offset from base, not an address: with base 0x2000, offset 4 and count 3,
    // writing resumes at 0x2007.
    const auto gap_first = static_cast<std::size_t>(area.untouched_first);
    const std::size_t gap_end = gap_first + static_cast<std::size_t>(area.untouched_count);
    const std::span<const std::uint16_t> before = area.untouched_count == 0 ? cells : cells.first(gap_first);
    if (write_area(output, area.base, before) != 0) return 1;
    if (area.untouched_count == 0) continue;
    const auto after_base = static_cast<std::int16_t>(area.base + static_cast<int>(gap_end));
    if (write_area(output, after_base, cells.subspan(gap_end)) != 0) return 1;
  }
  return write_record(output, 0, end_record, {});
}

}  // namespace

void byte_to_hex(std::uint8_t byte, char (&digits)[3]) {
  static constexpr char hex[] = "0123456789ABCDEF";
  digits[0] = hex[byte >> 4];
  digits[1] = hex[byte & 0x0F];
  digits[2] = '\0';
}

int append_out_char(OutLine& line, char c) {
  if (line.out_length > OutLine::capacity - 3) return 1;
  line.out_line[line.out_length++] = c;
  return 0;
}

void build_hex_record(OutLine& line, std::int16_t word_address, std::uint8_t type,
                      std::span<const std::uint16_t> words) {
  // Doubled, then cut to 16 bits before widening, so a negative address brings in no higher bits:
  // 0x2007 becomes 0x400E.
  const auto byte_address = static_cast<unsigned>(static_cast<std::uint16_t>(word_address * 2));
  unsigned sum = 0;
  append_out_char(line, ':');
  append_byte(line, low_byte(2 * words.size()), sum);
  append_byte(line, low_byte(byte_address >> 8), sum);
  append_byte(line, low_byte(byte_address), sum);
  append_byte(line, type, sum);
  for (const std::uint16_t word : words) {
    append_byte(line, low_byte(word), sum);
    append_byte(line, low_byte(static_cast<unsigned>(word) >> 8), sum);
  }
  unsigned ignored = 0;
  // The end record sums to 1 and gets FF. When the low byte of the sum is 0, 0x100 is cut to 00.
  append_byte(line, low_byte(0x100 - (sum & 0xFF)), ignored);
}

int flush_out_line(HexOutput& output) {
  append_out_char(output.line, '\r');
  append_out_char(output.line, '\n');
  append_out_char(output.line, '\0');
  // Emptied before the write, so a refused line is dropped too.
  output.line.out_length = 0;
  if (std::fputs(output.line.out_line, output.hex_stream) == EOF) {
    output.console.put_line(tr("ファイルライトエラー！"));
    return 1;
  }
  ++output.lines_written;
  output.console.format("F[%04d]\r", output.lines_written);
  return 0;
}

int write_hex_file(std::FILE* hex_stream, const ProgramImage& image, const DeviceLimits& limits,
                   Console& console) {
  console.put_line(tr("\nプログラムデータファイル作成"));
  HexOutput output(hex_stream, console);
  if (write_areas(output, image, limits) != 0) return 1;
  // A buffered stream may refuse the last lines only now; a file that did
  // not reach the disk in full is not a file written.
  if (std::fflush(hex_stream) != 0 || std::ferror(hex_stream) != 0) {
    console.put_line(tr("ファイルライトエラー！"));
    return 1;
  }
  return 0;
}

}  // namespace mova
