// What mova509's chip operations share during one run.
#pragma once

#include <cstdint>
#include <optional>

#include "c509/memory_map.h"
#include "c509/run_options.h"
#include "core/hex_image.h"
#include "core/run_flow.h"

namespace mova::c509 {

struct C509Run {
  C509Run(Session& run_session, const RunOptions& run_options)
      : session(run_session), options(run_options), chip(chip_row(run_options)) {
    init_image(image, limits);
  }
  Session& session;
  const RunOptions& options;
  const ChipRow& chip;
  DeviceLimits limits = limits_of(chip);
  ProgramImage image;
  // A flash part's factory calibration, as the socket check found it before
  // anything was erased.
  std::optional<std::uint16_t> factory_calibration;
};

// The operations; each returns 0 when it completed and 1 when it stopped
// (a reported failure, a mismatch, or the user declined).
int program_and_verify(C509Run& run);
int read_out(C509Run& run);
int blank_check(C509Run& run);
int show_calibration(C509Run& run);
int erase_chip(C509Run& run);

}  // namespace mova::c509
