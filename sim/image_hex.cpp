/*
 * Turns the memory areas of a chip into Intel HEX text and back. Writing walks the areas in the
 * order given and cuts each into records of its own. Reading checks one line at a time and
 * collects the words in a staging table shaped like the areas; the areas' cells are written only
 * after the end record has been seen and no cell is left without a value. Data records may come in
 * another order or length than the writer's.
 */
#include "sim/image_hex.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/hex_digit.h"

namespace mova::sim {

namespace {

constexpr std::size_t words_per_record = 8;
constexpr std::string_view end_record = ":00000001FF";

std::string hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Only the low 16 bits of byte_address reach the record, so it must be below 0x10000.
void append_record(std::string& out, std::uint32_t byte_address,
                   std::span<const std::uint16_t> words) {
  std::vector<std::uint8_t> bytes;
  bytes.push_back(static_cast<std::uint8_t>(words.size() * 2));
  bytes.push_back(static_cast<std::uint8_t>(byte_address >> 8));
  bytes.push_back(static_cast<std::uint8_t>(byte_address));
  bytes.push_back(0x00);
  for (std::uint16_t word : words) {
    bytes.push_back(static_cast<std::uint8_t>(word));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  unsigned sum = 0;
  out += ':';
  for (std::uint8_t byte : bytes) {
    out += hex(byte, 2);
    sum += byte;
  }
  // The checksum brings the sum of all bytes to 0 modulo 256. The word 0x0FFF at byte address
  // 0x1FFE gives 02 1F FE 00 FF 0F, sum 0x22D, so the checksum is 0x100 - 0x2D = 0xD3. The outer
  // mask turns 0x100 into 00 when the low byte of the sum is 0.
  out += hex((0x100 - (sum & 0xFF)) & 0xFF, 2);
  out += "\r\n";
}

// Where each word address of the image lands: the area and the cell in it.
struct Cell {
  std::size_t area;
  std::size_t index;
};

std::optional<Cell> find_cell(std::span<const MemoryArea> areas, std::uint32_t word_address) {
  for (std::size_t a = 0; a < areas.size(); ++a) {
    const MemoryArea& area = areas[a];
    // The first test keeps the unsigned subtraction from wrapping for an address below the area.
    if (word_address >= area.address && word_address - area.address < area.cells.size()) {
      return Cell{a, word_address - area.address};
    }
  }
  return std::nullopt;
}

class Parser {
 public:
  explicit Parser(std::span<const MemoryArea> areas) : areas_(areas) {
    for (const MemoryArea& area : areas) {
      values_.emplace_back(area.cells.size());
    }
  }

  bool parse(std::string_view text, std::string& error);

 private:
  bool fail(std::string& error, const std::string& why) const {
    error = "line " + std::to_string(line_number_) + ": " + why;
    return false;
  }
  bool record(std::string_view line, std::string& error);

  std::span<const MemoryArea> areas_;
  // One slot per cell, indexed like areas_; an empty slot is a cell the text has not given yet,
  // which no numeric marker could tell from a real value.
  std::vector<std::vector<std::optional<std::uint16_t>>> values_;
  std::size_t line_number_ = 0;
  bool ended_ = false;
};

bool Parser::parse(std::string_view text, std::string& error) {
  std::size_t start = 0;
  while (start < text.size()) {
    // Counted before any check, so that fail() names the line at hand.
    ++line_number_;
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) return fail(error, "does not end in CR LF");
    const std::string_view line = text.substr(start, end - start);
    start = end + 2;
    if (ended_) return fail(error, "follows the end record");
    if (!record(line, error)) return false;
  }
  if (!ended_) {
    ++line_number_;
    return fail(error, "the end record " + std::string(end_record) + " is missing");
  }
  for (std::size_t a = 0; a < areas_.size(); ++a) {
    for (std::size_t i = 0; i < values_[a].size(); ++i) {
      if (!values_[a][i]) {
        error = "byte address 0x" + hex(static_cast<unsigned>((areas_[a].address + i) * 2), 4) +
                " is missing: the image must give every cell of the chip";
        return false;
      }
    }
  }
  // Nothing can fail from here on, so the areas change all together or not at all.
  for (std::size_t a = 0; a < areas_.size(); ++a) {
    for (std::size_t i = 0; i < values_[a].size(); ++i) areas_[a].cells[i] = *values_[a][i];
  }
  return true;
}

bool Parser::record(std::string_view line, std::string& error) {
  if (line.empty() || line.front() != ':') return fail(error, "does not begin with ':'");
  const std::string_view digits = line.substr(1);
  // Ten digits are the five bytes no record lacks: count, two of address, type and checksum.
  if (digits.size() < 10 || digits.size() % 2 != 0) {
    return fail(error, "is not a whole Intel HEX record");
  }
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = hex_digit_value(digits[i]);
    const int low = hex_digit_value(digits[i + 1]);
    if (high < 0 || low < 0) return fail(error, "holds a character that is not a hex digit");
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  const std::size_t count = bytes[0];
  if (bytes.size() != count + 5)
    return fail(error, "has a byte count that does not match its length");
  unsigned sum = 0;
  for (std::uint8_t byte : bytes) sum += byte;
  if ((sum & 0xFF) != 0) return fail(error, "has a wrong checksum");
  const std::uint32_t byte_address = static_cast<std::uint32_t>(bytes[1] << 8 | bytes[2]);
  const std::uint8_t type = bytes[3];
  if (type == 0x01) {
    if (count != 0) return fail(error, "is an end record that carries data");
    ended_ = true;
    return true;
  }
  if (type != 0x00)
    return fail(error, "has record type " + hex(type, 2) + ", not used in a chip image");
  if (byte_address % 2 != 0 || count % 2 != 0) {
    return fail(error, "does not hold whole 16-bit words");
  }
  for (std::size_t k = 0; k < count / 2; ++k) {
    // Kept in 32 bits, so a record that runs past byte address 0xFFFF is refused by find_cell()
    // instead of wrapping to address 0.
    const std::uint32_t word_address = byte_address / 2 + static_cast<std::uint32_t>(k);
    const std::uint16_t value =
        static_cast<std::uint16_t>(bytes[4 + 2 * k] | bytes[5 + 2 * k] << 8);
    const std::string where = "byte address 0x" + hex(word_address * 2, 4);
    const std::optional<Cell> cell = find_cell(areas_, word_address);
    if (!cell) return fail(error, where + " is not in this chip's memory");
    if (value > areas_[cell->area].max_value) {
      return fail(error, where + " holds 0x" + hex(value, 4) + ", more than its cell takes (0x" +
                             hex(areas_[cell->area].max_value, 4) + ")");
    }
    std::optional<std::uint16_t>& slot = values_[cell->area][cell->index];
    // A repeated cell is refused even when both values agree.
    if (slot) return fail(error, where + " is given twice");
    slot = value;
  }
  return true;
}

}  // namespace

std::string format_image_hex(std::span<const MemoryArea> areas) {
  std::string out;
  for (const MemoryArea& area : areas) {
    for (std::size_t i = 0; i < area.cells.size(); i += words_per_record) {
      // The last record of an area may be short: 4 ID words make one record of 4, and the next
      // area starts a new one.
      const std::size_t n = std::min(words_per_record, area.cells.size() - i);
      append_record(out, static_cast<std::uint32_t>((area.address + i) * 2),
                    area.cells.subspan(i, n));
    }
  }
  out += end_record;
  out += "\r\n";
  return out;
}

bool parse_image_hex(std::string_view text, std::span<const MemoryArea> areas, std::string& error) {
  // A Parser serves one text only, as its line count, end mark and slots are never reset.
  Parser parser(areas);
  return parser.parse(text, error);
}

}  // namespace mova::sim
