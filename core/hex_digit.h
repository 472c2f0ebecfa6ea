// One hexadecimal digit of either case, as everything that reads hex text
// reads it: the HEX reader, the command line's /cXXX, the simulator's chip
// images and its MOVA_PORT keys.
#pragma once

namespace mova {

// The digit's value, or -1 for any other character.
inline int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace mova
