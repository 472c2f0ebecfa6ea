// movaf84's side of the shared run flow: its banner, usage screen, options
// and operations.
#pragma once

#include "core/run_flow.h"
#include "f84/run_options.h"

namespace mova::f84 {

class Flow : public ProgramFlow {
 public:
  std::string_view program_name() const override { return "movaf84"; }
  std::string_view banner_title() const override;
  FrameGap frame_gap() const override { return FrameGap::four_bit_delays; }
  void print_usage(Console& console) const override;
  bool take_option(std::string_view argument, Console& console) override {
    return f84::take_option(argument, options_, console);
  }
  FileArgument& file_argument() override { return options_; }
  bool timer_test_requested() const override { return options_.opt_timer_test; }
  bool needs_input_file() const override {
    return !options_.opt_erase && !options_.opt_read && !options_.opt_timer_test;
  }
  bool wants_output_file() const override { return options_.opt_read; }
  bool refuses_file_name() const override { return options_.opt_erase; }
  // Every operation but these writes the chip: a new one counts as writing.
  bool may_change_chip() const override {
    return !options_.opt_verify && !options_.opt_read && !options_.opt_timer_test;
  }
  int run_operation(Session& session) override;
  // Program memory, ID and configuration words read 0x3FFF erased, the data
  // EEPROM 0xFF in its low 8 bits.
  std::span<const ErasedRead> erased_reads() const override;

  const RunOptions& options() const { return options_; }

 private:
  RunOptions options_;
  // The chosen row's read commands, with what an erased location gives.
  mutable ErasedRead reads_[2] = {};
};

}  // namespace mova::f84
