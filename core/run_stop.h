// Ending a run from deep inside it.
//
// A few things must end the run wherever it is: a signal (Ctrl-C, a closed
// output pipe), a failing port, a protocol violation in strict simulation.
// They throw RunStop; the program's entry catches it, switches the lines off,
// closes the files and exits with the status it carries.
#pragma once

#include <csignal>

namespace mova {

struct RunStop {
  int exit_status;
};

// Set from a signal handler; 0 while no signal has arrived.
int pending_signal();
void note_signal(int signal_number);
// Clears a noted signal; for tests and for the end of a run.
void clear_signal();
// Throws RunStop{128 + N} once signal N has arrived.
void stop_if_signalled();

}  // namespace mova
