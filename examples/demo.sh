#!/usr/bin/env bash
# The whole cycle on a simulated PIC16F84A, as a user sees it: program the
# bundled example (answering 1 at the write prompt), verify the chip against
# the file with /v, then read the chip back into a new file with /r.
#
# Runs from a built tree (BUILD_DIR, default build/) in a scratch directory;
# the simulated chip keeps its memory in chip.hex there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
movaf84=$build/movaf84
[ -x "$movaf84" ] || { echo "no $movaf84: build the tree first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/blink84a.hex" "$root/examples/mova.ini" "$work/"
cd "$work"
export MOVA_PORT=sim:chip=pic16f84a,image=chip.hex

shown() {  # the command as typed, then its run
  printf '\n$ %s\n' "$1"
  shift
  "$@"
}

shown "movaf84 /a blink84a        (typing 1 at the prompt)" \
  sh -c 'echo 1 | "$0" /a blink84a' "$movaf84"
shown "movaf84 /a /v blink84a" "$movaf84" /a /v blink84a < /dev/null
shown "movaf84 /a /r readback" "$movaf84" /a /r readback < /dev/null
printf '\n$ grep -v "^:100[0-7]" readback.hex    (all but the program memory records)\n'
grep -v '^:100[0-7]' readback.hex | tr -d '\r'
