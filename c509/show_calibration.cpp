// The oscillator calibration value: the factory MOVLW at the last program
// address, shown as its whole 12-bit word.
#include "c509/c509_run.h"
#include "c509/commands.h"
#include "c509/socket_check.h"
#include "core/frames.h"
#include "core/messages.h"

namespace mova::c509 {

int show_calibration(C509Run& run) {
  Hardware& hw = run.session.hw;
  check_socket(run, SocketUse::read_only);
  enter_program_mode(hw);
  restart_program_mode(hw);  // the counter is at 0xFFF
  for (int i = 0; i <= run.chip.calibration_address; ++i) increment_address(hw);
  const unsigned calibration =
      read_word(hw, run.chip.commands.read_data) & run.chip.program_word_bits;
  run.session.console.format(tr("\nＯＳＣ校正値 ---- [ %03xH ]\n\n"), calibration);
  return 0;
}

}  // namespace mova::c509
