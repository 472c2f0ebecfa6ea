/*
 * Builds the one-line report of a run from the counters in the shared state. The counts come
 * first, and clauses on the virtual clock, an unplugged adapter, a strict stop or a port never
 * opened follow only where they apply.
 */
#include "vport/run_summary.h"

namespace mova::vport {

namespace {

// Adds an s except for exactly one: "1 line read", but "0 line reads".
std::string counted(const std::atomic<std::uint64_t>& value, const char* what) {
  const std::uint64_t n = value.load();
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

std::string summary_line(const SharedState& state) {
  std::string line = "mova-vport: " + counted(state.modem_calls, "modem-control call") + ", " +
                     counted(state.pin_changes, "line change") + " (by " +
                     counted(state.line_changes, "call") + "), " +
                     counted(state.line_reads, "line read") + ", " +
                     std::to_string(state.port_ns.load() / 1000) + " us with the port open, " +
                     counted(state.violations, "protocol violation");
  if (state.settings.virtual_clock) {
    line += ", virtual clock (sleeps asked for " + std::to_string(state.slept_ns.load() / 1000) +
            " us)";
  }
  // Zero means the adapter was never pulled.
  if (const std::uint64_t call = state.unplugged_at.load()) {
    line += ", unplugged at call " + std::to_string(call);
  }
  if (state.strict_stopped.load()) line += ", stopped by --strict";
  if (state.opens.load() == 0) line += "; the command never opened the port";
  return line;
}

}  // namespace mova::vport
