#include "f84/mismatch_report.h"

#include "core/chip_report.h"
#include "core/read_tally.h"

namespace mova::f84 {

int check_word(Console& console, Hardware& hw, Stage stage, int address, std::uint16_t cell,
               std::uint16_t read_back, CompareMasks masks, int digits) {
  const unsigned file_value = cell & masks.file;
  const unsigned rom_value = read_back & masks.rom;
  if (file_value == rom_value) return 0;
  // A data frame gives back 14 bits, of which the mask keeps the word's own.
  const unsigned readable = masks.rom & 0x3FFFu;
  if ((file_value & ~readable) != 0) explain_result(hw);
  report_mismatch(console, stage == Stage::write ? write_error_header : verify_error_header,
                  address, file_value, rom_value, digits);
  return 1;
}

}  // namespace mova::f84
