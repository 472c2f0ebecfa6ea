#include "c509/chip_table.h"

namespace mova::c509 {

const ChipRow& chip_row(const RunOptions& options) {
  if (options.part) return *chip_rows[*options.part];
  for (const ChipRow* row : chip_rows) {
    if (row->option != nullptr && options.*(row->option)) return *row;
  }
  return *chip_rows[0];
}

}  // namespace mova::c509
