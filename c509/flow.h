// mova509's side of the shared run flow: its banner, usage screen, options
// and operations.
#pragma once

#include "c509/run_options.h"
#include "core/run_flow.h"

namespace mova::c509 {

class Flow : public ProgramFlow {
 public:
  std::string_view program_name() const override { return "mova509"; }
  std::string_view banner_title() const override;
  FrameGap frame_gap() const override { return FrameGap::fifteen_unit_delays; }
  void print_usage(Console& console) const override;
  bool take_option(std::string_view argument, Console& console) override {
    return c509::take_option(argument, options_, console);
  }
  FileArgument& file_argument() override { return options_; }
  bool timer_test_requested() const override { return options_.opt_timer_test; }
  bool needs_input_file() const override {
    return !options_.opt_blank_check && !options_.opt_read && !options_.opt_show_cal &&
           !options_.opt_erase && !options_.opt_timer_test;
  }
  bool wants_output_file() const override { return options_.opt_read; }
  bool refuses_file_name() const override {
    return options_.opt_show_cal || options_.opt_blank_check || options_.opt_erase;
  }
  // Every operation but these writes the chip: a new one counts as writing.
  bool may_change_chip() const override {
    return !options_.opt_verify && !options_.opt_read && !options_.opt_show_cal &&
           !options_.opt_blank_check && !options_.opt_timer_test;
  }
  int run_operation(Session& session) override;
  // Every word reads 0xFFF erased; the two bits above it (0 from a chip, 1
  // from an empty socket) are not looked at, as a blank chip must read the
  // same.
  std::span<const ErasedRead> erased_reads() const override;
  // The calibration display reads one word, which the socket check has
  // spoken for already; the erase reads only the calibration words.
  bool tells_all_erased() const override { return !options_.opt_show_cal && !options_.opt_erase; }

  const RunOptions& options() const { return options_; }

 private:
  RunOptions options_;
  mutable ErasedRead reads_[1] = {};
};

}  // namespace mova::c509
