#include "c509/flash_calibration.h"

#include "c509/program_word.h"
#include "core/chip_report.h"
#include "core/frames.h"
#include "core/read_tally.h"

namespace mova::c509 {

namespace {

// From the counter's place at entry (the configuration word), the first
// increment reaches address 0.
void increment_to(Hardware& hw, int& counter, int address) {
  for (; counter < address; ++counter) increment_address(hw);
}

}  // namespace

CalibrationWords read_calibration_words(C509Run& run) {
  Hardware& hw = run.session.hw;
  const ChipRow& chip = run.chip;
  ReadsTo uncounted(hw, nullptr);
  enter_program_mode(hw);
  increment_address(hw);
  int counter = 0;
  CalibrationWords words{};
  increment_to(hw, counter, chip.calibration_address);
  words.reset_vector =
      static_cast<std::uint16_t>(read_word(hw, chip.commands.read_data) & chip.program_word_bits);
  increment_to(hw, counter, chip.erase->calibration_backup);
  words.backup =
      static_cast<std::uint16_t>(read_word(hw, chip.commands.read_data) & chip.program_word_bits);
  lines_off(hw);
  return words;
}

void erase_flash(C509Run& run) {
  Hardware& hw = run.session.hw;
  const ChipRow& chip = run.chip;
  enter_program_mode(hw);
  increment_address(hw);
  int counter = 0;
  increment_to(hw, counter, chip.erase->counter_at);
  send_command(hw, *chip.commands.bulk_erase_program);
  wait_units(hw, chip.erase->wait_units);
}

bool restore_calibration(C509Run& run, std::uint16_t value, bool reset_vector_too) {
  Hardware& hw = run.session.hw;
  const ChipRow& chip = run.chip;
  enter_program_mode(hw);
  increment_address(hw);
  int counter = 0;
  const int addresses[] = {reset_vector_too ? chip.calibration_address : -1,
                           chip.erase->calibration_backup};
  for (const int address : addresses) {
    if (address < 0) continue;
    increment_to(hw, counter, address);
    const WordResult result =
        program_word(hw, chip, value, chip.program_word_bits, Pulse::program_word);
    if (!result.programmed) {
      report_mismatch(run.session.console, write_error_header, address, result.file, result.rom,
                      4);
      return false;
    }
  }
  return true;
}

}  // namespace mova::c509
