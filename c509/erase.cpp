// /b: a flash part erased whole (program memory, ID words, configuration
// word, protection), its factory calibration written back. A
// one-time-programmable part has no erase; the run says so and touches
// nothing.
#include <string>

#include "c509/c509_run.h"
#include "c509/chip_table.h"
#include "c509/flash_calibration.h"
#include "c509/socket_check.h"
#include "core/confirm.h"
#include "core/messages.h"

namespace mova::c509 {

namespace {

// The options that choose a part /b can erase.
std::string erasable_options() {
  std::string list;
  for (const ChipRow* row : chip_rows) {
    if (!row->erase) continue;
    if (!list.empty()) list += ", ";
    list += row->choosing_option;
  }
  return list;
}

}  // namespace

int erase_chip(C509Run& run) {
  Console& console = run.session.console;
  if (!run.chip.erase) {
    console.format(tr("%s はワンタイム品で、消去できません（/b はフラッシュ品 %s 用です）！\n"),
                   std::string(run.chip.display_name).c_str(), erasable_options().c_str());
    return 1;
  }
  check_socket(run, SocketUse::erase);
  console.format(tr("\n%s 一括消去\n"), std::string(run.chip.display_name).c_str());
  if (!confirm(console, tr("実行は １，中止は ０ ---- "))) return 1;
  erase_flash(run);
  if (run.factory_calibration &&
      !restore_calibration(run, *run.factory_calibration, true)) {
    return 1;
  }
  console.put_line(tr("一括消去完了\n"));
  if (run.factory_calibration) {
    console.format(tr("ＯＳＣ校正値 ---- [ %03xH ]\n\n"),
                   static_cast<unsigned>(*run.factory_calibration));
  }
  return 0;
}

}  // namespace mova::c509
