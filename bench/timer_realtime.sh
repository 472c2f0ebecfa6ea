#!/usr/bin/env bash
# Times the ten-second timer test in realtime mode on the simulator: with
# mova.ini 100 it must take 10 s of wall time, give or take 1 %.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '100\r\n' > "$work/mova.ini"
cd "$work"
start=$(date +%s.%N)
echo 1 | MOVA_PORT=sim:chip=none,realtime "$build/movaf84" /t > /dev/null
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN {
  t = e - s; dev = (t - 10) / 10 * 100;
  printf "timer test wall time: %.3f s (%+.2f %% from 10 s) %s\n", t, dev,
         (dev <= 1 && dev >= -1) ? "ok" : "OUT OF RANGE"; exit !(dev <= 1 && dev >= -1) }'
