/*
 * Formats the progress line and the mismatch and not-blank reports through Console, passing the
 * header texts through tr as they are printed.
 */
#include "core/chip_report.h"

namespace mova {

namespace {

void print_address_piece(Console& console, int address) {
  console.format("address [ %04xH ]  ", static_cast<unsigned>(address));
}

}  // namespace

// The carriage return makes Console::print flush at once, so the line shows even through a pipe.
void print_progress(Console& console, int address) {
  console.format("[ %04xH ]\r", static_cast<unsigned>(address));
}

void report_mismatch(Console& console, std::string_view header, int address, unsigned file_value,
                     unsigned rom_value, int digits) {
  console.print(tr(header));
  print_address_piece(console, address);
  // The width comes from digits: with 3, a value of 0x1F prints as 01fH.
  console.format("file [ %0*xH ]  ", digits, file_value);
  console.format("rom [ %0*xH ]\n", digits, rom_value);
}

void report_not_blank(Console& console, std::string_view header, int address, unsigned rom_value,
                      int digits) {
  console.print(tr(header));
  print_address_piece(console, address);
  console.format("rom [ %0*xH ]\n", digits, rom_value);
}

}  // namespace mova
