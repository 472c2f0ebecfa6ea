// One hexadecimal digit of either case, as everything that reads hex text
// reads it: the HEX reader, the command line's /cXXX, the simulator's chip
// images and its MOVA_PORT keys.
#pragma once

#include <cstddef>
#include <string_view>

namespace mova {

// The digit's value, or -1 for any other character.
inline int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of two hex digits at a column of the text, or -1 when the text
// ends there or either character is no digit.
inline int hex_byte_at(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size()) return -1;
  const int high = hex_digit_value(text[at]);
  const int low = hex_digit_value(text[at + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace mova
