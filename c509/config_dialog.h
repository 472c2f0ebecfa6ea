// Asking the user for the configuration word that a HEX file left out.
#pragma once

#include "c509/c509_run.h"

namespace mova::c509 {

// Runs the dialog until the user confirms a word, then stores it, with the
// unused bits 11-5 set, as the image's configuration word. Returns 0 when
// stored, 1 when the input ended first (nothing stored).
int config_dialog(C509Run& run);

}  // namespace mova::c509
