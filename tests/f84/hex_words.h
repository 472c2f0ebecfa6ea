// The words of an Intel HEX file (8-bit merged, words low byte first), by
// chip word address, for comparing a read-out with the chip it came from.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

namespace mova::test::f84 {

inline std::map<int, std::uint16_t> hex_words(const std::string& text) {
  std::map<int, std::uint16_t> words;
  std::istringstream lines(text);
  std::string line;
  auto byte_at = [&](std::size_t i) {
    return static_cast<int>(std::stoul(line.substr(i, 2), nullptr, 16));
  };
  while (std::getline(lines, line)) {
    if (line.size() < 11 || line[0] != ':' || byte_at(7) != 0) continue;
    const int count = byte_at(1);
    const int byte_address = byte_at(3) * 256 + byte_at(5);
    for (int i = 0; i + 1 < count; i += 2) {
      const std::size_t at = 9 + 2 * static_cast<std::size_t>(i);
      words[(byte_address + i) / 2] = static_cast<std::uint16_t>(byte_at(at) | byte_at(at + 2) << 8);
    }
  }
  return words;
}

}  // namespace mova::test::f84
