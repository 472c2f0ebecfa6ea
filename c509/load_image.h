// Loading the run's HEX file into the image, with the calibration word of
// /cXXX applied.
#pragma once

#include "c509/c509_run.h"

namespace mova::c509 {

// 0 when loaded and the summary printed, 1 after a reported file error.
int load_image(C509Run& run);

}  // namespace mova::c509
