/*
 * Compares two words under a stage's masks and reports a difference. A program cell of 0x4001 read
 * back as 0x0001 fails at the write stage but agrees at verify.
 */
#include "f84/mismatch_report.h"

#include "core/chip_report.h"

namespace mova::f84 {

int check_word(Console& console, Stage stage, int address, std::uint16_t cell,
               std::uint16_t read_back, CompareMasks masks, int digits) {
  const unsigned file_value = cell & masks.file;
  const unsigned rom_value = read_back & masks.rom;
  if (file_value == rom_value) return 0;
  report_mismatch(console, stage == Stage::write ? write_error_header : verify_error_header,
                  address, file_value, rom_value, digits);
  return 1;
}

}  // namespace mova::f84
