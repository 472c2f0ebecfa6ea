#include "vport/run_summary.h"

namespace mova::vport {

std::string summary_line(const SharedState& state) {
  const auto count = [](const std::atomic<std::uint64_t>& value) {
    return std::to_string(value.load());
  };
  std::string line = "mova-vport: " + count(state.modem_calls) + " modem-control calls, " +
                     count(state.line_changes) + " line changes, " + count(state.line_reads) +
                     " line reads, " + std::to_string(state.port_ns.load() / 1000) +
                     " us with the port open, " + count(state.violations) + " protocol violations";
  if (state.settings.virtual_clock) {
    line += ", virtual clock (sleeps asked for " + std::to_string(state.slept_ns.load() / 1000) +
            " us)";
  }
  if (const std::uint64_t call = state.unplugged_at.load()) {
    line += ", unplugged at call " + std::to_string(call);
  }
  if (state.strict_stopped.load()) line += ", stopped by --strict";
  return line;
}

}  // namespace mova::vport
