#!/usr/bin/env bash
# What the FT232R backend's stream costs: a full PIC16F84A image (1024
# program words, 64 data EEPROM bytes, four ID words and the configuration
# word) programmed and verified through the backend's own code and the
# simulated FT232R, strict. Prints the USB exchanges (a chunk of the stream
# written and its samples read back: one transfer each way) and bytes per
# programmed word, the host waits, the stream's length against the delays
# the same run asks on the simulator's own backend, and the predicted time
# of the whole run at LATENCY_US per exchange (default 1000; a chunk of at
# most 384 bytes takes 0.384 ms at the fastest byte rate, less than that).
# Needs a built tree (BUILD_DIR, default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
latency_us=${LATENCY_US:-1000}
. "$root/bench/full_image_f84.sh"
full_image_f84_scratch "$root"

printf '1\n' | MOVA_PORT=sim:chip=pic16f84a,image=plain.hex,strict,stats "$movaf84" /a full \
  > /dev/null 2> plain.err
printf '1\n' | MOVA_PORT=sim:chip=pic16f84a,image=ftdi.hex,strict,stats,ft232r "$movaf84" /a full \
  > /dev/null 2> ftdi.err
cmp -s plain.hex ftdi.hex || { echo "the two chips differ" >&2; exit 1; }
asked=$(sed -n 's/^sim: delays requested \([0-9]*\) us$/\1/p' plain.err)
stream=$(sed -n 's/^sim: delays requested \([0-9]*\) us$/\1/p' ftdi.err)
read -r exchanges bytes waits wait_us < <(sed -n \
  's/^sim: ft232r: \([0-9]*\) USB exchanges, \([0-9]*\) bytes, \([0-9]*\) host waits (\([0-9]*\) us)$/\1 \2 \3 \4/p' ftdi.err)
words=$((1024 + 64 + 4 + 1))
awk -v e="$exchanges" -v b="$bytes" -v w="$waits" -v wu="$wait_us" -v a="$asked" -v s="$stream" \
    -v n="$words" -v l="$latency_us" 'BEGIN {
  printf "programmed words: %d\n", n
  printf "USB exchanges: %d (%.2f per programmed word)\n", e, e / n
  printf "stream bytes: %d (%.0f per programmed word)\n", b, b / n
  printf "host waits: %d, %.3f s in all\n", w, wu / 1e6
  printf "delays the run asks: %.3f s; the stream at its fastest byte rate: %.3f s (%+.2f %%)\n", a / 1e6, s / 1e6, 100 * (s - a) / a
  printf "predicted run at %d us per exchange: %.1f s\n", l, (e * l + wu) / 1e6
}'
