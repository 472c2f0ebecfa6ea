// The entry shared by both programs: console, signal handling, the register
// model and the backend that MOVA_PORT names, around the program's run flow.
#pragma once

#include "core/run_flow.h"

namespace mova {

// Runs the program with the process's environment and standard streams and
// returns the exit status.
int launch(ProgramFlow& flow, int argc, const char* const* argv);

}  // namespace mova
