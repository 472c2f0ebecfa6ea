#include "c509/socket_check.h"

#include "c509/commands.h"
#include "c509/flash_calibration.h"
#include "core/confirm.h"
#include "core/frames.h"
#include "core/messages.h"
#include "core/read_tally.h"
#include "core/stderr_notice.h"

namespace mova::c509 {

namespace {

// The counter starts at the configuration word; the first increment takes
// it to address 0. Protection hides the calibration word as 0, so only then
// is the configuration word read as well, after a fresh entry.
SocketReading read_socket(C509Run& run) {
  Hardware& hw = run.session.hw;
  const ChipRow& chip = run.chip;
  ReadsTo uncounted(hw, nullptr);
  enter_program_mode(hw);
  for (int address = 0; address <= chip.calibration_address; ++address) increment_address(hw);
  SocketReading reading{};
  reading.calibration =
      static_cast<std::uint16_t>(read_word(hw, chip.commands.read_data) & chip.program_word_bits);
  reading.config_word = chip.config_word_bits;
  if (reading.calibration == 0 && burn_only_clears_bits(chip)) {
    restart_program_mode(hw);
    reading.config_word =
        static_cast<std::uint16_t>(read_word(hw, chip.commands.read_data) & chip.config_word_bits);
    reading.code_protected = (reading.config_word & chip.code_protect_off_bit) == 0;
  }
  lines_off(hw);
  return reading;
}

bool calibration_erased(C509Run& run, SocketUse use) {
  Console& console = run.session.console;
  const ChipRow& chip = run.chip;
  stderr_note(console,
              tr("校正値ワード（0x%03X 番地）が 0x%03X（消去状態）です：ソケットが空か、%s か、"
                 "校正値ごと消去した窓付きの品です"),
              static_cast<unsigned>(chip.calibration_address),
              static_cast<unsigned>(chip.program_word_bits), tr(chip.misread_as.data()));
  if (use != SocketUse::burn) return true;
  // Only the user can tell a chip that lost its calibration from the wrong
  // chip or none; a calibration value on the command line does not.
  if (confirm(console, tr("校正値ワードが消去状態です。このまま書き込むには １，中止は ０ ---- "))) {
    return true;
  }
  stderr_note(console, tr("何も書き込まずに中止しました：ソケットのチップを確かめてください（%s）"),
              tr(chip.misread_fix.data()));
  return false;
}

// The image's calibration value over the chip's: each 0 bit of the chip's
// word stays 0, so a value with a 1 there would end as neither.
bool calibration_burnable(C509Run& run, const SocketReading& reading) {
  const ChipRow& chip = run.chip;
  const std::uint16_t cell = run.image.program_cells[chip.calibration_address];
  if (cell == 0xFFFF) return true;
  const auto value = static_cast<std::uint16_t>(cell & chip.program_word_bits);
  const auto would_read = static_cast<std::uint16_t>(value & reading.calibration);
  if (would_read == value) return true;
  stderr_note(run.session.console,
              run.options.opt_cal_value
                  ? tr("/c の校正値 0x%03X はチップの校正値 0x%03X の上には書き込めません"
                       "（EPROM のビットは 1 から 0 にしか変わらず、0x%03X になります）："
                       "何も書き込まずに中止しました。チップの校正値のままなら /c を外してください")
                  : tr("ファイルの校正値 0x%03X はチップの校正値 0x%03X の上には書き込めません"
                       "（EPROM のビットは 1 から 0 にしか変わらず、0x%03X になります）："
                       "何も書き込まずに中止しました。ファイルから校正値ワードを除くか、"
                       "/cXXX でチップの値を与えてください"),
              static_cast<unsigned>(value), static_cast<unsigned>(reading.calibration),
              static_cast<unsigned>(would_read));
  return false;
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

std::optional<SocketReading> check_socket(C509Run& run, SocketUse use) {
  if (run.chip.erase) {
    if (!check_flash_socket(run, use)) return std::nullopt;
    // A flash part is erased before it is written: nothing read here limits
    // the burn.
    return SocketReading{.config_word = run.chip.config_word_bits,
                         .calibration = run.chip.program_word_bits,
                         .code_protected = false};
  }
  const SocketReading reading = read_socket(run);
  Console& console = run.session.console;
  if (reading.code_protected) {
    if (use != SocketUse::burn) return reading;
    stderr_note(console,
                tr("チップはコードプロテクトされています（コンフィグワード 0x%03X）："
                   "プロテクトされたワンタイムＰＲＯＭのチップには二度と書き込めません。"
                   "何も書き込まずに中止しました"),
                static_cast<unsigned>(reading.config_word));
    return std::nullopt;
  }
  // An erased word has every bit it holds set.
  const bool go_on =
      reading.calibration == run.chip.program_word_bits
          ? calibration_erased(run, use)
          : use != SocketUse::burn || !burn_only_clears_bits(run.chip) ||
                calibration_burnable(run, reading);
  if (!go_on) return std::nullopt;
  return reading;
}

void note_protected_verify(C509Run& run, const SocketReading& reading) {
  if (!reading.code_protected) return;
  stderr_note(run.session.console,
              tr("チップはコードプロテクトされています（コンフィグワード 0x%03X）：0x%03X 番地から先の"
                 "プログラムメモリは 0 と読め、ファイルと比べられません"),
              static_cast<unsigned>(reading.config_word),
              static_cast<unsigned>(run.chip.first_protected_address));
}

}  // namespace mova::c509
