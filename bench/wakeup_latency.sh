#!/usr/bin/env bash
# Prints the machine's load and how late timed sleeps wake up here, then the
# same for the real-time pacer's 10 ms waits with its margins and a few
# others: the measurement the margins in port/realtime_pacer.h come from.
#   bench/wakeup_latency.sh [samples]
# Needs a built tree (BUILD_DIR, default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
program=$build/bench/mova_wakeup_latency
[ -x "$program" ] || { echo "no $program: build the tree first" >&2; exit 1; }
echo "load: $(uptime)"
"$program" "$@"
