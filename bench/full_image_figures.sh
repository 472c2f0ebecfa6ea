# Sourced by the benchmark scripts: runs one program twice on a full image,
# full.hex in the current directory, and prints the four figures.
#   bench_full_image PROGRAM CHIP
# The program runs in the simulator's default mode (its wall time and peak
# resident memory), then in realtime mode with stats (its wall time over the
# delays it requested, and the processor time it used over its wall time).

bench_run() {  # bench_run PROGRAM PORT: one programming run answering 1, its figures in time.txt
  rm -f chip.hex
  echo 1 | MOVA_PORT="$2" /usr/bin/time -f '%e %M %U %S' -o time.txt "$1" full \
    > out.txt 2> err.txt || { cat out.txt err.txt >&2; exit 1; }
  grep -q 'プログラムデータ書き込み完了' out.txt || { echo "the run did not complete" >&2; exit 1; }
}

cpu_times() {  # the machine's steal time and total time so far, in clock ticks
  awk '/^cpu / { total = 0; for (i = 2; i <= NF; i++) total += $i; print $9, total }' /proc/stat
}

bench_full_image() {
  local program=$1 chip=$2 start end default_wall peak_kb delays_us cpu_s
  start=$(date +%s.%N)
  bench_run "$program" "sim:chip=$chip,image=chip.hex"
  end=$(date +%s.%N)
  default_wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
  peak_kb=$(awk '{ print $2 }' time.txt)

  local steal_before steal_after
  steal_before=$(cpu_times)
  start=$(date +%s.%N)
  bench_run "$program" "sim:chip=$chip,image=chip.hex,realtime,stats"
  end=$(date +%s.%N)
  steal_after=$(cpu_times)
  cpu_s=$(awk '{ print $3 + $4 }' time.txt)
  delays_us=$(sed -n 's/^sim: delays requested \([0-9]*\) us$/\1/p' err.txt)
  [ -n "$delays_us" ] || { echo "no delay figure from the simulator" >&2; cat err.txt >&2; exit 1; }

  awk -v dw="$default_wall" -v s="$start" -v e="$end" -v d="$delays_us" -v kb="$peak_kb" -v cpu="$cpu_s" 'BEGIN {
    rw = e - s; ratio = rw / (d / 1e6); mb = kb / 1024
    printf "full image, default mode:  wall %.3f s (target < 0.5 s) %s\n", dw, dw < 0.5 ? "ok" : "MISSED"
    printf "full image, realtime mode: wall %.3f s for %.3f s of requested delays, ratio %.4f (target <= 1.01) %s\n",
           rw, d / 1e6, ratio, ratio <= 1.01 ? "ok" : "MISSED"
    printf "realtime mode, processor:  %.3f s user+system over %.3f s wall, ratio %.3f (target <= 0.20) %s\n",
           cpu, rw, cpu / rw, cpu / rw <= 0.20 ? "ok" : "MISSED"
    printf "peak resident memory:      %.1f MB (target < 8 MB) %s\n", mb, mb < 8 ? "ok" : "MISSED"
  }'
  # A virtual machine whose host is busy loses processor time to it (steal),
  # which shows in the realtime ratio as late wake-ups and late spins.
  echo "$steal_before $steal_after" | awk -v load="$(cut -d' ' -f1 /proc/loadavg)" '{
    total = $4 - $2
    printf "machine during the realtime run: load %s, steal %.1f %% of processor time\n",
           load, (total > 0 ? ($3 - $1) / total * 100 : 0) }'
}
