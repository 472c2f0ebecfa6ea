#!/usr/bin/env bash
# Programs and verifies a full image (program memory up to the word below
# the oscillator calibration word, the four ID words and the configuration
# word) on a simulated PIC12C509 and prints three figures:
#   - the wall time of the run in the simulator's default (simulated-time)
#     mode, target under 0.5 s;
#   - in realtime mode, the wall time divided by the sum of the delays that
#     the run asked for, as the simulator counts them, target at most 1.02;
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

run() {  # run PORT: one programming run answering 1, its figures in time.txt
  rm -f chip.hex
  echo 1 | MOVA_PORT="$1" /usr/bin/time -f '%e %M' -o time.txt "$mova509" full \
    > out.txt 2> err.txt || { cat out.txt err.txt >&2; exit 1; }
  grep -q 'プログラムデータ書き込み完了' out.txt || { echo "the run did not complete" >&2; exit 1; }
}

start=$(date +%s.%N)
run sim:chip=pic12c509,image=chip.hex
end=$(date +%s.%N)
default_wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
peak_kb=$(awk '{ print $2 }' time.txt)

start=$(date +%s.%N)
run sim:chip=pic12c509,image=chip.hex,realtime,stats
end=$(date +%s.%N)
delays_us=$(sed -n 's/^sim: delays requested \([0-9]*\) us$/\1/p' err.txt)
[ -n "$delays_us" ] || { echo "no delay figure from the simulator" >&2; cat err.txt >&2; exit 1; }

awk -v dw="$default_wall" -v s="$start" -v e="$end" -v d="$delays_us" -v kb="$peak_kb" 'BEGIN {
  rw = e - s; ratio = rw / (d / 1e6); mb = kb / 1024
  printf "full image, default mode:  wall %.3f s (target < 0.5 s) %s\n", dw, dw < 0.5 ? "ok" : "MISSED"
  printf "full image, realtime mode: wall %.3f s for %.3f s of requested delays, ratio %.4f (target <= 1.02) %s\n",
         rw, d / 1e6, ratio, ratio <= 1.02 ? "ok" : "MISSED"
  printf "peak resident memory:      %.1f MB (target < 8 MB) %s\n", mb, mb < 8 ? "ok" : "MISSED"
}'
