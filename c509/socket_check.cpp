#include "c509/socket_check.h"

#include "c509/commands.h"
#include "core/frames.h"
#include "core/messages.h"
#include "core/read_tally.h"
#include "core/stderr_note.h"

namespace mova::c509 {

namespace {

constexpr std::uint16_t erased_word = 0xFFF;

std::uint16_t read_calibration_word(C509Run& run) {
  Hardware& hw = run.session.hw;
  ReadsTo uncounted(hw, nullptr);
  enter_program_mode(hw);  // the counter is at the configuration word
  for (int address = 0; address <= run.limits.program_last; ++address) increment_address(hw);
  const auto word = static_cast<std::uint16_t>(read_word(hw, command::read_data) & 0xFFFu);
  lines_off(hw);
  return word;
}

}  // namespace

bool check_socket(C509Run& run, SocketUse use) {
  if (read_calibration_word(run) != erased_word) return true;
  Console& console = run.session.console;
  stderr_note(console,
              tr("校正値ワード（0x%03X 番地）が 0xFFF（消去状態）です：ソケットが空か、/8 なしで読んだ "
                 "PIC12C508 か、校正値ごと消去した窓付きの品です"),
              static_cast<unsigned>(run.limits.program_last));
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
