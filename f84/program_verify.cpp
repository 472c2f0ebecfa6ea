/*
 * Loads the HEX file, checks the chip, then either verifies alone or writes and verifies. Each
 * step that fails or is declined ends the run with 1 before the next begins.
 */
#include "core/hex_reader.h"
#include "core/write_and_verify.h"
#include "f84/config_dialog.h"
#include "f84/device_id_check.h"
#include "f84/f84_run.h"
#include "f84/verify_passes.h"
#include "f84/write_passes.h"

namespace mova::f84 {

int program_and_verify(F84Run& run) {
  Session& session = run.session;
  const RunOptions& options = run.options;
  ProgramImage& image = run.image;

  HexLoadOptions load;
  load.file_name = options.file_name;
  load.print_config_word = [&chip = run.chip](Console& console, std::uint16_t word) {
    print_config_word(console, word, chip);
  };
  if (load_hex_file(hex_source(session), image, run.limits, load) != 0) return 1;
  if (!check_device_id(run)) return 1;

  if (options.opt_verify) return verify_stage(run);
  // Verify-only runs have already returned, so they are never asked for a configuration word. A
  // file with data alone is not asked either.
  if (image.has_program && !image.has_config_word) {
    if (config_dialog(session.console, image, run.limits, run.chip) != 0) return 1;
  }
  if (!confirm_write(session.console)) return 1;

  if (write_passes(run) != 0) return 1;
  return verify_stage(run);
}

}  // namespace mova::f84
