#!/usr/bin/env bash
# Programs and verifies a full image (program memory up to the word below
# the oscillator calibration word, the four ID words and the configuration
# word) on a simulated PIC12C509 and prints four figures:
#   - the wall time of the run in the simulator's default (simulated-time)
#     mode, target under 0.5 s;
#   - in realtime mode, the wall time divided by the sum of the delays that
#     the run asked for, as the simulator counts them, target at most 1.01;
#   - in realtime mode, the processor time (user + system) divided by the
#     wall time, target at most 0.20;
#   - the peak resident memory of one run, target under 8 MB.
# Needs a built tree (BUILD_DIR, default build/) and GNU time (/usr/bin/time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
mova509=$build/mova509
[ -x "$mova509" ] || { echo "no $mova509: build the tree first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time: apt-get install time" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '100\r\n' > mova.ini

# Every program word different, so a lost or misplaced write shows in the
# verify. The calibration word at 0x3FF is the chip's own and stays as it is.
awk 'function put(address, count,    i, sum, line, w) {
       line = sprintf(":%02X%04X00", 2 * count, 2 * address)
       sum = 2 * count + int(2 * address / 256) + (2 * address) % 256
       for (i = 0; i < count; i++) {
         w = words[i]
         line = line sprintf("%02X%02X", w % 256, int(w / 256))
         sum += w % 256 + int(w / 256)
       }
       printf "%s%02X\r\n", line, (256 - sum % 256) % 256
     }
     BEGIN {
       for (a = 0; a < 1023; a += 8) {
         n = 1023 - a < 8 ? 1023 - a : 8
         for (i = 0; i < n; i++) words[i] = ((a + i) * 37 + 5) % 4096
         put(a, n)
       }
       for (i = 0; i < 4; i++) words[i] = i + 1
       put(1024, 4)
       words[0] = 4078   # 0xFEE: internal RC, /MCLR internal, watchdog on, protection off
       put(4095, 1)
       printf ":00000001FF\r\n"
     }' > full.hex

. "$root/bench/full_image_figures.sh"
bench_full_image "$mova509" pic12c509
