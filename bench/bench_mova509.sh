#!/usr/bin/env bash
# Programs and verifies a full PIC12C509 image on the simulated programmer and
# prints three figures:
#   - the wall time of one run in the simulator's default mode (target < 0.5 s),
#   - in realtime mode, the wall time over the sum of the delays the run
#     requested, as the simulator counts them (target <= 1.02),
#   - the peak resident memory of one run (target < 8 MB).
# The image fills program memory up to the word below the calibration word,
# the four ID words and the configuration word (code protection off, so the
# verify pass reads everything back).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
program=$build/mova509
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '100\r\n' > "$work/mova.ini"

# One record: byte address, then the words.
awk 'function record(addr, words, n,   i, sum, line) {
       line = sprintf(":%02X%04X00", 2 * n, addr)
       sum = 2 * n + int(addr / 256) + addr % 256
       for (i = 0; i < n; i++) {
         line = line sprintf("%02X%02X", words[i] % 256, int(words[i] / 256))
         sum += words[i] % 256 + int(words[i] / 256)
       }
       printf "%s%02X\r\n", line, (256 - sum % 256) % 256
     }
     BEGIN {
       for (a = 0; a < 1023; a += 8) {
         n = (1023 - a < 8) ? 1023 - a : 8
         for (i = 0; i < n; i++) w[i] = ((a + i) * 37 + 5) % 4096
         record(2 * a, w, n)
       }
       for (i = 0; i < 4; i++) w[i] = i + 1
       record(2048, w, 4)
       w[0] = 4078   # 0xFEE: INTRC, /MCLR internal, watchdog on, protection off
       record(8190, w, 1)
       printf ":00000001FF\r\n"
     }' > "$work/full.hex"

run() {  # run KEYS: one write-and-verify of a new chip
  rm -f "$work/chip.img"
  (cd "$work" && echo 1 | MOVA_PORT="sim:chip=pic12c509,image=chip.img$1" "$program" full)
}

seconds() { date +%s.%N; }

start=$(seconds)
run "" > "$work/default.out" 2> "$work/default.err"
end=$(seconds)
grep -q 'プログラムデータ書き込み完了' "$work/default.out" || { echo "default run failed" >&2; cat "$work/default.out" "$work/default.err" >&2; exit 1; }
awk -v s="$start" -v e="$end" 'BEGIN { t = e - s;
  printf "default mode wall time: %.3f s (target < 0.5 s) %s\n", t, t < 0.5 ? "ok" : "OVER" }'

start=$(seconds)
run ",realtime,stats" > "$work/realtime.out" 2> "$work/realtime.err"
end=$(seconds)
requested=$(sed -n 's/^sim: delays requested \([0-9]*\) us$/\1/p' "$work/realtime.err")
[ -n "$requested" ] || { echo "no delay figure from the simulator" >&2; cat "$work/realtime.err" >&2; exit 1; }
awk -v s="$start" -v e="$end" -v d="$requested" 'BEGIN { t = e - s; r = t / (d / 1e6);
  printf "realtime mode: wall %.3f s, delays requested %.3f s, ratio %.4f (target <= 1.02) %s\n",
         t, d / 1e6, r, r <= 1.02 ? "ok" : "OVER" }'

if [ -x /usr/bin/time ]; then
  rm -f "$work/chip.img"
  kb=$(cd "$work" && echo 1 | MOVA_PORT=sim:chip=pic12c509,image=chip.img /usr/bin/time -f %M "$program" full 2>&1 >/dev/null | tail -n 1)
  awk -v k="$kb" 'BEGIN { printf "peak resident memory: %.2f MB (target < 8 MB) %s\n",
                          k / 1024, k < 8192 ? "ok" : "OVER" }'
else
  echo "peak resident memory: /usr/bin/time is not installed" >&2
fi
