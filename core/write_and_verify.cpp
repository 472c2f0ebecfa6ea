/*
 * Small steps around writing and verifying, each acting only on the console or the lines it is
 * given.
 */
#include "core/write_and_verify.h"

#include "core/confirm.h"
#include "core/messages.h"

namespace mova {

bool confirm_write(Console& console) {
  return confirm(console, tr("書き込み実行は １，中止は ０ ---- "));
}

void pause_after_writing(Hardware& hw) {
  lines_off(hw);
  for (int i = 0; i < 20; ++i) unit_delay(hw);
}

void note_protected_areas_checked(Console& console) {
  console.put_line(tr("（コードプロテクト設定のため、保護領域は書き込み時に照合済みです）"));
}

void print_run_complete(Console& console, bool verify_only) {
  // tr_noop marks both literals for translation; tr then looks up whichever was chosen.
  console.put_line(tr(verify_only ? tr_noop("\nプログラムデータヴェリファイ完了\n")
                                  : tr_noop("\nプログラムデータ書き込み完了\n")));
}

}  // namespace mova
