// movaf84's passes over a chip area: core/address_walk.h with the progress
// line before each address, and no Increment Address after the last, so the
// chip's counter ends on it.
#pragma once

#include "core/address_walk.h"
#include "core/chip_report.h"
#include "core/frames.h"
#include "f84/f84_run.h"

namespace mova::f84 {

// Work(address) returns 0 to go on and 1 to stop the walk; the walk returns
// 1 when the work stopped it, else 0.
template <typename Work>
int walk_addresses(F84Run& run, int first, int last, Work work) {
  Console& console = run.session.console;
  return mova::walk_addresses(
      run.session.hw, first, last, AfterLast::stay,
      [&console](int address) { print_progress(console, address); }, work);
}

// A pass over an area that ends its progress line with "\n" when it went
// through to the last address.
template <typename Work>
int area_pass(F84Run& run, int first, int last, Work work) {
  if (walk_addresses(run, first, last, work) != 0) return 1;
  run.session.console.print("\n");
  return 0;
}

}  // namespace mova::f84
