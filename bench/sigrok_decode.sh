#!/usr/bin/env bash
# Times the sigrok decoder on the line trace of a whole PIC16F84 programming
# run: a full image (1024 program words, 64 data EEPROM bytes, ID words and
# configuration word) programmed and verified on the simulator, about 15
# seconds of trace. Target: the decode takes under a minute.
# Needs a built tree (BUILD_DIR, default build/), sigrok-cli and farm-bench.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v sigrok-cli > /dev/null || { echo "needs sigrok-cli: apt-get install sigrok-cli" >&2; exit 1; }
. "$root/bench/full_image_f84.sh"
full_image_f84_scratch "$root"
echo 1 | MOVA_TRACE=trace.vcd MOVA_PORT=sim:chip=pic16f84,image=chip.hex,strict "$movaf84" full \
  > out.txt 2> err.txt || { cat out.txt err.txt >&2; exit 1; }
length_us=$(grep '^#' trace.vcd | tail -n 1 | tr -d '#')
edges=$(grep -c '^[01x][cdvi]$' trace.vcd)
awk -v us="$length_us" -v n="$edges" -v b="$(stat -c %s trace.vcd)" 'BEGIN { printf "trace: %.3f s, %d line changes, %d bytes\n", us / 1e6, n, b }'

export SIGROKDECODE_DIR=$root/sigrok
decode="sigrok-cli -I vcd -i trace.vcd -P pic_icsp:chip=pic16f84:clock=clock:data=data:vpp=vpp:data_in=data_in -B pic_icsp=words"
$decode > words.txt
printf 'words listed: %d written, %d read\n' "$(grep -c ': write ' words.txt)" "$(grep -c ': read ' words.txt)"
if command -v farm-bench > /dev/null; then
  farm-bench -n 3 --timeout 600 -- $decode
else
  start=$(date +%s.%N)
  $decode > /dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "decode: %.2f s (target under 60 s)\n", e - s }'
fi
