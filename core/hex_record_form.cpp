#include "core/hex_record_form.h"

#include <algorithm>

#include "core/hex_digit.h"
#include "core/hex_reader.h"

namespace mova {

bool is_inhx16_record(std::string_view line) {
  if (line.empty() || line[0] != ':') return false;
  const int words = hex_byte_at(line, 1);
  if (words <= 0 || record_checksum(line) == RecordChecksum::right) return false;
  // Length, two address bytes, type, then two bytes per word and the checksum.
  const std::size_t checksum_at = 1 + 2 * (4 + 2 * static_cast<std::size_t>(words));
  unsigned sum = 0;
  for (std::size_t at = 1; at <= checksum_at; at += 2) {
    const int byte = hex_byte_at(line, at);
    if (byte < 0) return false;
    sum += static_cast<unsigned>(byte);
  }
  return (sum & 0xFF) == 0;
}

std::size_t first_non_hex_column(std::string_view line) {
  const std::size_t end = std::min(line.find('\0'), line.size());
  const int length = hex_byte_at(line, 1);
  // Up to the checksum that the length field gives; a length that is not
  // two digits leaves the record without a known end.
  const std::size_t fields_end =
      length < 0 ? end : std::min(end, 1 + 2 * (4 + static_cast<std::size_t>(length)) + 2);
  for (std::size_t at = 1; at < fields_end; ++at) {
    if (hex_digit_value(line[at]) < 0) return at;
  }
  return std::string_view::npos;
}

}  // namespace mova
