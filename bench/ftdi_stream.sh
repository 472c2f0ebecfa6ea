#!/usr/bin/env bash
# What the FT232R backend's stream costs: a full PIC16F84A image (1024
# program words, 64 data EEPROM bytes, four ID words and the configuration
# word) programmed and verified through the backend's own code and the
# simulated FT232R, strict. Prints the USB exchanges (a chunk of the stream
# written and its samples read back), the USB transfers they took (each
# write, each bulk read) and the bytes per programmed word, the host waits,
# the stream's length against the delays the same run asks on the
# simulator's own backend, and the predicted time of the whole run with
# LATENCY_US per USB transfer (default 1000).
#
# The prediction is the simulated cable's clock at the end of the run: the
# bytes at the fastest byte rate (4 us each), the samples sent back in
# 64-byte packets of up to 62, a packet that is not full held until the
# latency timer (1 ms) runs out, each transfer LATENCY_US long (a write's
# bytes start that long after it was submitted; the read that runs
# meanwhile ends no sooner than that after it began), and the host's waits.
# Needs a built tree (BUILD_DIR, default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
latency_us=${LATENCY_US:-1000}
. "$root/bench/full_image_f84.sh"
full_image_f84_scratch "$root"

printf '1\n' | MOVA_PORT=sim:chip=pic16f84a,image=plain.hex,strict,stats "$movaf84" /a full \
  > /dev/null 2> plain.err
printf '1\n' | MOVA_PORT="sim:chip=pic16f84a,image=ftdi.hex,strict,stats,ft232r,ft232r_usb=$latency_us" \
  "$movaf84" /a full > /dev/null 2> ftdi.err
cmp -s plain.hex ftdi.hex || { echo "the two chips differ" >&2; exit 1; }
asked=$(sed -n 's/^sim: delays requested \([0-9]*\) us$/\1/p' plain.err)
read -r exchanges bytes waits wait_us < <(sed -n \
  's/^sim: ft232r: \([0-9]*\) USB exchanges, \([0-9]*\) bytes, \([0-9]*\) host waits (\([0-9]*\) us)$/\1 \2 \3 \4/p' ftdi.err)
read -r transfers timer_us total_us < <(sed -n \
  's/^sim: ft232r: \([0-9]*\) USB transfers, \([0-9]*\) us waiting on the latency timer, \([0-9]*\) us in all$/\1 \2 \3/p' ftdi.err)
words=$((1024 + 64 + 4 + 1))
awk -v e="$exchanges" -v t="$transfers" -v b="$bytes" -v w="$waits" -v wu="$wait_us" -v a="$asked" \
    -v n="$words" -v l="$latency_us" -v lt="$timer_us" -v total="$total_us" 'BEGIN {
  printf "programmed words: %d\n", n
  printf "USB exchanges: %d (%.2f per programmed word)\n", e, e / n
  printf "USB transfers: %d (%.2f per programmed word)\n", t, t / n
  printf "stream bytes: %d (%.0f per programmed word), %.3f s at 4 us a byte\n", b, b / n, b * 4e-6
  printf "host waits: %d, %.3f s in all\n", w, wu / 1e6
  printf "waits on the latency timer: %.3f s\n", lt / 1e6
  printf "delays the run asks: %.3f s\n", a / 1e6
  printf "predicted run at %d us per USB transfer: %.1f s\n", l, total / 1e6
}'
