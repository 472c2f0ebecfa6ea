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
[ -x /usr/bin/time ] || { echo "needs GNU time: apt-get install time" >&2; exit 1; }
. "$root/bench/full_image_f84.sh"
full_image_f84_scratch "$root"

. "$root/bench/full_image_figures.sh"
bench_full_image "$movaf84" pic16f84
