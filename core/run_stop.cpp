/*
 * Keeps the latest signal number in one flag, which a handler can set at any moment and the run
 * polls to throw.
 */
#include "core/run_stop.h"

namespace mova {

namespace {
volatile std::sig_atomic_t g_pending_signal = 0;
}

int pending_signal() { return g_pending_signal; }

void note_signal(int signal_number) { g_pending_signal = signal_number; }

void clear_signal() { g_pending_signal = 0; }

void stop_if_signalled() {
  const int signal_number = g_pending_signal;
  // Signal 2 (SIGINT) gives status 130, as shells report it.
  if (signal_number != 0) throw RunStop{128 + signal_number};
}

}  // namespace mova
