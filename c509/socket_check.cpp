#include "c509/socket_check.h"

#include "c509/flash_calibration.h"
#include "core/frames.h"
#include "core/messages.h"
#include "core/read_tally.h"
#include "core/stderr_notice.h"

namespace mova::c509 {

namespace {

// The counter starts at the configuration word; the first increment takes
// it to address 0.
std::uint16_t read_calibration_word(C509Run& run) {
  Hardware& hw = run.session.hw;
  ReadsTo uncounted(hw, nullptr);
  enter_program_mode(hw);
  for (int address = 0; address <= run.chip.calibration_address; ++address) increment_address(hw);
  const auto word = static_cast<std::uint16_t>(read_word(hw, run.chip.commands.read_data) &
                                               run.chip.program_word_bits);
  lines_off(hw);
  return word;
}

bool check_flash_socket(C509Run& run, SocketUse use) {
  Console& console = run.session.console;
  const CalibrationWords words = read_calibration_words(run);
  run.factory_calibration = factory_calibration(words);
  const auto backup = static_cast<unsigned>(run.chip.erase->calibration_backup);
  if (run.factory_calibration) {
    if (!is_movlw(words.reset_vector) && use != SocketUse::read_only) {
      stderr_note(console, tr("校正値ワード（0x%03X 番地）が 0x%03X です：バックアップ（0x%03X 番地）の 0x%03X を書き戻します"),
                  static_cast<unsigned>(run.chip.calibration_address),
                  static_cast<unsigned>(words.reset_vector), backup,
                  static_cast<unsigned>(words.backup));
    }
    return true;
  }
  stderr_note(console,
              tr("校正値ワード（0x%03X 番地）が 0x%03X、バックアップ（0x%03X 番地）が 0x%03X で、どちらも校正値（0x0Cxx）ではありません：ソケットが空か、品種が違うか、校正値を失った品です"),
              static_cast<unsigned>(run.chip.calibration_address),
              static_cast<unsigned>(words.reset_vector), backup, static_cast<unsigned>(words.backup));
  if (use != SocketUse::burn) return true;
  if (run.options.opt_cal_value) {
    stderr_note(console, "%s", tr("/c の校正値で書き込みを続けます"));
    return true;
  }
  stderr_note(console, "%s",
              tr("何も書き込まずに中止しました：ソケットのチップと品種のオプションを確かめるか、校正値を /cXXX で与えてください"));
  return false;
}

}  // namespace

bool check_socket(C509Run& run, SocketUse use) {
  if (run.chip.erase) return check_flash_socket(run, use);
  // An erased word has every bit it holds set.
  if (read_calibration_word(run) != run.chip.program_word_bits) return true;
  Console& console = run.session.console;
  stderr_note(console,
              tr("校正値ワード（0x%03X 番地）が 0xFFF（消去状態）です：ソケットが空か、/8 なしで読んだ "
                 "PIC12C508 か、校正値ごと消去した窓付きの品です"),
              static_cast<unsigned>(run.chip.calibration_address));
  if (use == SocketUse::read_only) return true;
  if (run.options.opt_cal_value) {
    stderr_note(console, "%s", tr("/c の校正値で書き込みを続けます"));
    return true;
  }
  stderr_note(console, "%s",
              tr("何も書き込まずに中止しました：ソケットのチップを確かめ、PIC12C508 なら /8 を付けるか、"
                 "校正値を /cXXX で与えてください"));
  return false;
}

}  // namespace mova::c509
