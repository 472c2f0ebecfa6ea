#!/usr/bin/env bash
# Programs and verifies a full image (1024 program words, 64 data EEPROM
# bytes, four ID words and the configuration word) on a simulated PIC16F84
# and prints four figures:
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
movaf84=$build/movaf84
[ -x "$movaf84" ] || { echo "no $movaf84: build the tree first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time: apt-get install time" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '100\r\n' > mova.ini

# Every word different, so a lost or misplaced write shows in the verify.
awk 'function record(address, count, first,    i, sum, line, w) {
       line = sprintf(":%02X%04X00", 2 * count, 2 * address)
       sum = 2 * count + int(2 * address / 256) + (2 * address) % 256
       for (i = 0; i < count; i++) {
         w = word[first + i]
         line = line sprintf("%02X%02X", w % 256, int(w / 256))
         sum += w % 256 + int(w / 256)
       }
       printf "%s%02X\r\n", line, (256 - sum % 256) % 256
     }
     BEGIN {
       for (a = 0; a < 1024; a++) word[a] = (a * 37 + 5) % 16384
       for (a = 0; a < 1024; a += 8) record(a, 8, a)
       for (i = 0; i < 4; i++) word[10000 + i] = i + 1
       record(8192, 4, 10000)
       word[10007] = 16369   # 0x3FF1: XT oscillator, code protection off
       record(8199, 1, 10007)
       for (i = 0; i < 64; i++) word[20000 + i] = (i * 7 + 3) % 256
       for (i = 0; i < 64; i += 8) record(8448 + i, 8, 20000 + i)
       printf ":00000001FF\r\n"
     }' > full.hex

. "$root/bench/full_image_figures.sh"
bench_full_image "$movaf84" pic16f84
