// What movaf84's chip operations share during one run.
#pragma once

#include "core/hex_image.h"
#include "core/run_flow.h"
#include "f84/chip_table.h"
#include "f84/memory_map.h"
#include "f84/run_options.h"

namespace mova::f84 {

struct F84Run {
  // The chip row the options choose.
  F84Run(Session& run_session, const RunOptions& run_options)
      : F84Run(run_session, run_options, chip_row(run_options)) {}
  F84Run(Session& run_session, const RunOptions& run_options, const ChipRow& chip_row)
      : session(run_session), options(run_options), chip(chip_row) {
    init_image(image, limits);
  }
  Session& session;
  const RunOptions& options;
  const ChipRow& chip;
  DeviceLimits limits = limits_of(chip);
  ProgramImage image;
};

// The operations; each returns 0 when it completed and 1 when it stopped
// (a reported failure, or the user declined).
int program_and_verify(F84Run& run);
int read_out(F84Run& run);
int erase_chip(F84Run& run);

}  // namespace mova::f84
