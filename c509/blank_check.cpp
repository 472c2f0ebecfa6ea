// The erase check of a one-time-programmable chip: every word must still be
// unprogrammed, except the factory oscillator calibration at the last
// program address, whose value is shown.
#include "c509/address_walk.h"
#include "c509/c509_run.h"
#include "c509/commands.h"
#include "c509/socket_check.h"
#include "core/chip_report.h"
#include "core/frames.h"
#include "core/messages.h"

namespace mova::c509 {

int blank_check(C509Run& run) {
  Console& console = run.session.console;
  Hardware& hw = run.session.hw;
  const int program_last = run.limits.program_last;
  check_socket(run, SocketUse::read_only);
  console.put_line(tr("イレーズチェック開始\n"));
  enter_program_mode(hw);  // the counter is at the configuration word

  // The mask leaves the five bits in use, so the unused bits 11-5 cannot fail a chip: 0xFFF gives
  // 0x1F and passes, while 0xFF7, with protection programmed, gives 0x17 and stops here.
  const unsigned config = read_word(hw, run.chip.commands.read_data) & run.chip.config_word_bits;
  if (config != run.chip.config_word_bits) {
    console.print(tr(erase_error_header));
    console.format(tr("configuration word [ %03xH ]\n"), config);
    return 1;
  }
  // Takes the counter from the configuration word to address 0; without it the walk would read the
  // configuration word as program word 0.
  increment_address(hw);

  unsigned calibration = 0;
  const int program_stopped = walk_program(run, 0, program_last, [&](int address) {
    const unsigned word = read_word(hw, run.chip.commands.read_data) & run.chip.program_word_bits;
    // The factory has programmed this word, so it is kept for the closing message and not
    // compared.
    if (address == run.chip.calibration_address) {
      calibration = word;
    } else if (word != run.chip.program_word_bits) {
      report_not_blank(console, erase_error_header, address, word, 3);
      return 1;
    }
    return 0;
  });
  if (program_stopped != 0) return 1;

  // No increment is needed before this walk: the program walk also moved on after its last
  // address, so with 1024 words the counter already stands at 0x400, the first ID word.
  const HexArea& ids = run.chip.ids();
  const int ids_stopped = walk_ids(run, ids.base, ids.last, 1, [&](int address) {
    const unsigned word = read_word(hw, run.chip.commands.read_data) & run.chip.id_word_bits;
    if (word == run.chip.id_word_bits) return 0;
    console.print(tr(erase_error_header));
    console.format("address [ ID %01xH ]  ", static_cast<unsigned>(address - ids.base));
    console.format("rom [ %03xH ]\n", word);
    return 1;
  });
  if (ids_stopped != 0) return 1;

  console.put_line(tr("イレーズチェック完了\n"));
  console.format(tr("ＯＳＣ校正値 ---- [ %03xH ]\n\n"), calibration);
  return 0;
}

}  // namespace mova::c509
