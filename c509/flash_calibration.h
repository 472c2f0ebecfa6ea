// The factory oscillator calibration of a flash part, which its Bulk Erase
// takes: the reset vector's word (the last program word) and its backup
// after the ID words both leave the factory holding MOVLW k (0x0Ckk). A run
// reads both before it erases, and writes the value back after.
#pragma once

#include <cstdint>
#include <optional>

#include "c509/c509_run.h"

namespace mova::c509 {

struct CalibrationWords {
  std::uint16_t reset_vector;
  std::uint16_t backup;
};

constexpr bool is_movlw(std::uint16_t word) { return (word & 0xF00) == 0xC00; }

// The reset vector's word when it holds a MOVLW, else the backup when it
// does; nothing when neither does (the value is lost, or no chip answers).
constexpr std::optional<std::uint16_t> factory_calibration(const CalibrationWords& words) {
  if (is_movlw(words.reset_vector)) return words.reset_vector;
  if (is_movlw(words.backup)) return words.backup;
  return std::nullopt;
}

// Reads both words in programming mode, then switches the lines off.
CalibrationWords read_calibration_words(C509Run& run);

// Bulk Erase with the counter where the row's erase says, then its wait.
void erase_flash(C509Run& run);

// Writes the value back after an erase: at the backup word, and at the
// reset vector's word too unless the image writes that itself. Prints a
// write error and returns false when a word does not read back right.
bool restore_calibration(C509Run& run, std::uint16_t value, bool reset_vector_too);

}  // namespace mova::c509
