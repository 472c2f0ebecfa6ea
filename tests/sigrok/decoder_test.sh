#!/bin/sh
# Decodes line traces with the sigrok decoder in sigrok/pic_icsp and compares
# the whole outputs with the expected files in expected/.
#   decoder_test.sh BUILD_DIR CASE
# CASE: movaf84_program (the bundled example programmed and verified on a
# simulated PIC16F84A), mova509_burn (a PIC12C509 burn with three pulses a
# word), or a hand-made trace beside this script: faults (PIC16F84),
# cycles14 (PIC16F84A), pulses12 (PIC12C509).
# With MOVA_REGENERATE=1 the outputs are written to expected/ instead.
set -eu
build=$1
case=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if ! command -v sigrok-cli > /dev/null 2>&1; then
  echo "sigrok-cli is not installed (apt-get install sigrok-cli): decoder test skipped"
  exit 77
fi
export SIGROKDECODE_DIR="$root/sigrok"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '100\r\n' > mova.ini

status=0
compare() {  # compare NAME: the output NAME against expected/NAME
  if [ "${MOVA_REGENERATE:-}" = 1 ]; then
    cp "$1" "$here/expected/$1"
  elif ! diff -u "$here/expected/$1" "$1"; then
    echo "$case: $1 differs from expected/$1"
    status=1
  fi
}

decode() {  # decode TRACE CHIP OUTPUT-ARGUMENTS...: sigrok-cli's stdout, nothing on stderr
  trace=$1 chip=$2
  shift 2
  channels=clock=clock:data=data:vpp=vpp
  grep -q ' data_in ' "$trace" && channels=$channels:data_in=data_in
  decoded=0
  sigrok-cli -I vcd -i "$trace" -P "pic_icsp:chip=$chip:$channels" "$@" 2> decode.err || decoded=$?
  if [ "$decoded" != 0 ] || [ -s decode.err ]; then
    cat decode.err >&2
    echo "$case: sigrok-cli failed (status $decoded) or wrote to stderr" >&2
    exit 1
  fi
}

run() {  # run PROGRAM ARGUMENTS...: one traced run on the strict simulator, answering 1
  if ! echo 1 | MOVA_TRACE=trace.vcd "$@" > run.out 2> run.err; then
    cat run.out run.err
    echo "$case: the program run failed"
    exit 1
  fi
}

# Every row but the bits, with sample numbers (microseconds of the trace).
rows=pic_icsp=commands:words:cycles:modes:warnings

case $case in
  movaf84_program)
    cp "$root/examples/blink84a.hex" .
    MOVA_PORT=sim:chip=pic16f84a,image=chip.hex,strict run "$build/movaf84" /a blink84a
    decode trace.vcd pic16f84a -B pic_icsp=words > movaf84_program.words.txt
    decode trace.vcd pic16f84a -A "$rows" --protocol-decoder-samplenum > movaf84_program.annotations.txt
    compare movaf84_program.words.txt
    compare movaf84_program.annotations.txt
    ;;
  mova509_burn)
    # The chip's own calibration word, 0xC7F, differs from the file's 0xC40,
    # so that every word the program writes needs the three pulses.
    cp "$root/tests/c509/fixtures/cal509.hex" .
    MOVA_PORT=sim:chip=pic12c509,image=chip.hex,pulses=3,osccal=0xC7F,strict run "$build/mova509" cal509
    decode trace.vcd pic12c509 -B pic_icsp=words > mova509_burn.words.txt
    decode trace.vcd pic12c509 -A "$rows" --protocol-decoder-samplenum > mova509_burn.annotations.txt
    compare mova509_burn.words.txt
    compare mova509_burn.annotations.txt
    ;;
  faults | cycles14 | pulses12)
    case $case in
      faults) chip=pic16f84 ;;
      cycles14) chip=pic16f84a ;;
      pulses12) chip=pic12c509 ;;
    esac
    decode "$here/$case.vcd" $chip -A pic_icsp --protocol-decoder-samplenum > $case.annotations.txt
    decode "$here/$case.vcd" $chip -B pic_icsp=words > $case.words.txt
    compare $case.annotations.txt
    compare $case.words.txt
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
exit $status
