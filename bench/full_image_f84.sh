# Sourced by the benchmark scripts that run movaf84 on a full PIC16F84 image
# (1024 program words, four ID words, the configuration word and 64 data
# EEPROM bytes).
#   full_image_f84_scratch ROOT
# checks the built movaf84 (BUILD_DIR, default ROOT/build; its path in
# $movaf84) and moves into a scratch directory, removed at exit, holding
# mova.ini and the image as full.hex.
full_image_f84_scratch() {
  local build=${BUILD_DIR:-$1/build}
  movaf84=$build/movaf84
  [ -x "$movaf84" ] || { echo "no $movaf84: build the tree first" >&2; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  printf '100\r\n' > mova.ini
  write_full_image_f84 full.hex
}

write_full_image_f84() {  # write_full_image_f84 FILE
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
       }' > "$1"
}
