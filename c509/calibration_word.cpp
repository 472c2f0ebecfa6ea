/*
 * Settles which oscillator calibration value the image carries before the chip is touched, and
 * warns when the file brought one.
 */
#include "c509/calibration_word.h"

#include "core/messages.h"

namespace mova::c509 {

void settle_calibration_word(Console& console, ProgramImage& image, const DeviceLimits& limits,
                             const RunOptions& options) {
  if (!options.opt_cal_value) {
    if (image.has_calibration && !options.opt_verify) {
      console.put_line(tr("警告！：ＯＳＣ校正値がファイルから読み込まれました。\n"));
    }
    return;
  }
  image.program_cells[limits.calibration_address] = options.cal_value;
  // The calibration cell is the last program address, so this can raise the end but never cut off
  // words from the file.
  image.program_end = limits.calibration_address;
  if (image.has_calibration) {
    console.put_line(tr("警告！：ＯＳＣ校正値がファイルから読み込まれましたが"));
    console.put_line(tr("        入力データに置き換えました。\n"));
  }
}

}  // namespace mova::c509
