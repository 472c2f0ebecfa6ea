// mova509's passes over program memory and the ID words: core/address_walk.h
// with Increment Address after every address, the last one included, since
// the ID words follow program memory in the counter's one sweep.
#pragma once

#include "c509/c509_run.h"
#include "core/address_walk.h"
#include "core/chip_report.h"

namespace mova::c509 {

// Program memory from `first` to `last`, the address shown before each word.
template <typename Work>
int walk_program(C509Run& run, int first, int last, Work work) {
  Console& console = run.session.console;
  return walk_addresses(
      run.session.hw, first, last, AfterLast::move_on,
      [&console](int address) { print_progress(console, address); }, work);
}

// The ID words from `first` to `last` (chip addresses), each shown by its
// index in `digits` hexadecimal digits.
template <typename Work>
int walk_ids(C509Run& run, int first, int last, int digits, Work work) {
  Console& console = run.session.console;
  const int base = run.chip.ids().base;
  return walk_addresses(
      run.session.hw, first, last, AfterLast::move_on,
      [&console, base, digits](int address) {
        console.format("[ ID %0*xH ]\r", digits, static_cast<unsigned>(address - base));
      },
      work);
}

}  // namespace mova::c509
