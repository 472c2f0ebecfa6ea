// The cells of a mova509 chip row's chips as tests write and expect them:
// a full image for the row, a new chip, HEX text of either.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "c509/chip_table.h"
#include "tests/c509/c509_blackbox.h"
#include "tests/f84/hex_words.h"

namespace mova::test::c509 {

using Cells = std::map<int, std::uint16_t>;
using mova::c509::ChipRow;

inline constexpr std::uint16_t factory_osccal = 0xC40;  // the simulator's new chip
inline constexpr std::uint16_t config_word = 0xFEE;     // INTRC, watchdog on, no protection

inline std::string record(int word_address, const std::vector<std::uint16_t>& words) {
  std::vector<int> bytes = {static_cast<int>(words.size() * 2), (word_address * 2) >> 8 & 0xFF,
                            (word_address * 2) & 0xFF, 0};
  for (const std::uint16_t w : words) {
    bytes.push_back(w & 0xFF);
    bytes.push_back(w >> 8);
  }
  int sum = 0;
  std::string text = ":";
  char hex[3];
  for (const int b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    text += hex;
    sum += b;
  }
  std::snprintf(hex, sizeof hex, "%02X", (-sum) & 0xFF);
  return text + hex + "\r\n";
}

// A HEX file of these cells, eight words a record, in address order.
inline std::string hex_file(const Cells& cells) {
  std::string text;
  std::vector<std::uint16_t> run;
  int start = -1;
  int next = -1;
  const auto flush = [&] {
    if (!run.empty()) text += record(start, run);
    run.clear();
  };
  for (const auto& [address, word] : cells) {
    if (address != next || run.size() == 8) {
      flush();
      start = address;
    }
    run.push_back(word);
    next = address + 1;
  }
  flush();
  return text + ":00000001FF\r\n";
}

// Every program word but the calibration word, the four ID words and the
// configuration word: the file a user burns onto a new chip.
inline Cells full_image(const ChipRow& row) {
  Cells cells;
  for (int a = 0; a < row.calibration_address; ++a) {
    cells[a] = static_cast<std::uint16_t>((a * 0x135 + 0x2A) & 0xFFF);
  }
  for (int i = 0; i < 4; ++i) cells[row.ids().base + i] = static_cast<std::uint16_t>(0x5 + i);
  cells[row.config_word_address] = config_word;
  return cells;
}

// What a chip of the row holds with `file` burned onto it.
inline Cells burned(const ChipRow& row, Cells file, std::uint16_t osccal = factory_osccal) {
  file[row.calibration_address] = osccal;
  if (row.erase) file[row.erase->calibration_backup] = osccal;
  return file;
}

// A new chip, or one erased: blank but for the calibration.
inline Cells blank(const ChipRow& row, std::uint16_t osccal = factory_osccal) {
  Cells cells;
  for (int a = 0; a <= row.ids().last; ++a) cells[a] = 0xFFF;
  cells[row.config_word_address] = 0xFFF;
  return burned(row, cells, osccal);
}

inline std::vector<std::string> chosen(const ChipRow& row, std::vector<std::string> args) {
  if (!row.choosing_option.empty()) args.insert(args.begin(), std::string(row.choosing_option));
  return args;
}

inline void expect_chip(const ChipDir& dir, const Cells& cells) {
  EXPECT_EQ(f84::hex_words(dir.read("chip.img")), cells);
}

}  // namespace mova::test::c509
