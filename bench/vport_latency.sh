#!/usr/bin/env bash
# movaf84 programs and verifies a full PIC16F84 image through its serial
# backend on the virtual port, first as on a fast port, then with every
# modem-control call taking 1 ms as on a USB adapter (--latency=1000).
# Prints:
#   - the whole chip's time on the port and the modem-control calls per
#     word of the image (the four ID words, the configuration word and the
#     64 data bytes count as words), with none redundant but the backend's
#     three opening and closing steps;
#   - the slow-port warning's predicted duration of a full chip (1024 words
#     written and verified) against the actual duration of a run that
#     writes and verifies 1024 program words (and the configuration word,
#     which spares the dialog): target within 10 %.
# CLOCK=virtual (default) runs both in well under a second on the virtual
# clock; CLOCK=wall runs them in real time (about 15 s, then 5 minutes).
# Needs a built tree (BUILD_DIR, default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
clock=${CLOCK:-virtual}
. "$root/bench/full_image_f84.sh"
full_image_f84_scratch "$root"
vport=$(dirname "$movaf84")/mova-vport
[ -x "$vport" ] || { echo "no $vport: build the tree first" >&2; exit 1; }

# The program words and the configuration word of full.hex: no ID words, no data.
grep -v -e '^:084000' -e '^:1042' full.hex > prog.hex

run() {  # run LATENCY_US FILE: the run's stdout and stderr, merged in order, in out.txt
  rm -f chip.hex
  local start end
  start=$(date +%s.%N)
  echo 1 | "$vport" --chip=pic16f84 --image=chip.hex --strict --clock="$clock" --latency="$1" \
    -- sh -c 'exec "$0" "$1" 2>&1' "$movaf84" "$2" > out.txt 2> summary.txt ||
    { cat out.txt summary.txt >&2; exit 1; }
  end=$(date +%s.%N)
  grep -q 'プログラムデータ書き込み完了' out.txt || { echo "the run did not complete" >&2; exit 1; }
  wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
}

summary_figure() {  # summary_figure PATTERN: the number before it in the closing line
  sed -n "s/.* \([0-9]*\) $1.*/\1/p" summary.txt
}

words=$((1024 + 4 + 1 + 64))
run 0 full
calls=$(summary_figure 'modem-control calls')
changes=$(sed -n 's/.* (by \([0-9]*\) calls*).*/\1/p' summary.txt)  # the calls that changed lines
reads=$(summary_figure 'line reads')
port_us=$(summary_figure 'us with the port open')
awk -v c="$calls" -v ch="$changes" -v r="$reads" -v us="$port_us" -v w="$words" -v wall="$wall" \
    -v clock="$clock" 'BEGIN {
  printf "fast port, %s clock: %.3f s on the port (%.3f s of wall time)\n", clock, us / 1e6, wall
  printf "  %d modem-control calls = %d that changed lines + %d line reads + %d; %.1f calls per word\n",
         c, ch, r, c - ch - r, (c - 3) / w
}'

run 1000 prog
warning=$(grep 'warning:' out.txt || true)
[ -n "$warning" ] || { echo "no slow-port warning" >&2; exit 1; }
before_prompt=$(awk '/warning:/ { w = NR } /書き込み実行は/ { p = NR } END { print (w && w < p) ? "yes" : "no" }' out.txt)
cost_ms=$(printf '%s\n' "$warning" | sed -n 's/.*takes about \([0-9.]*\) ms.*/\1/p')
said=$(printf '%s\n' "$warning" | sed -n 's/.*will take about \([0-9]*\) \(seconds\|minutes\) instead.*/\1 \2/p')
port_us=$(summary_figure 'us with the port open')
awk -v cost="$cost_ms" -v said="$said" -v us="$port_us" -v wall="$wall" -v before="$before_prompt" \
    -v clock="$clock" 'BEGIN {
  split(said, s, " "); said_s = s[1] * (s[2] == "minutes" ? 60 : 1)
  exact_s = 1024 * (271 * cost / 1000 + 0.01227)   # the backend s full-chip formula
  actual = us / 1e6
  d1 = (said_s - actual) / actual * 100; d2 = (exact_s - actual) / actual * 100
  printf "1 ms per call, %s clock: warning before the write prompt: %s\n", clock, before
  printf "  predicted %s (%.1f s by the formula), actual %.1f s on the port (%.1f s of wall time)\n",
         said, exact_s, actual, wall
  ok = (d1 <= 10 && d1 >= -10)
  printf "  predicted against actual: %+.1f %% as printed, %+.1f %% by the formula (target within 10 %%) %s\n",
         d1, d2, ok ? "ok" : "MISSED"
  exit !ok
}'
