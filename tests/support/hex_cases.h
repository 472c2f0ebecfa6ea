// Helpers shared by the HEX reader and writer tests.
#pragma once

#include <cstdio>
#include <string>

#include "c509/memory_map.h"
#include "core/hex_image.h"
#include "f84/memory_map.h"

namespace mova::test {

enum class Chip { f84, c509, c508 };

inline DeviceLimits limits_for(Chip chip) {
  if (chip == Chip::f84) return f84::limits_of(f84::pic16f84_row);
  return c509::limits_of(chip == Chip::c508 ? c509::pic12c508_row : c509::pic12c509_row);
}

// The data field of n words of 0000.
inline std::string zero_words(int n) { return std::string(static_cast<std::size_t>(4 * n), '0'); }

// What the writer prints for a file of the given number of lines: the
// heading, then the line counter rewriting itself in place.
inline std::string writer_console(int lines) {
  std::string text = "\nプログラムデータファイル作成\n";
  for (int i = 1; i <= lines; ++i) {
    char counter[16];
    std::snprintf(counter, sizeof counter, "F[%04d]\r", i);
    text += counter;
  }
  return text;
}

}  // namespace mova::test
