// The oscillator calibration word at the last program address (0x3FF, or
// 0x1FF on the 12C508): from the file, or from the command line's /cXXX.
#pragma once

#include "c509/run_options.h"
#include "core/console.h"
#include "core/hex_image.h"

namespace mova::c509 {

// After the file has loaded: with /cXXX the value takes the last program
// cell (and raises program_end to it), with a warning when the file gave a
// word there too; without it, a writing run warns that the file gave one.
void settle_calibration_word(Console& console, ProgramImage& image, const DeviceLimits& limits,
                             const RunOptions& options);

}  // namespace mova::c509
