#include "core/line_port.h"

namespace mova {

namespace {

void write_shadow(Hardware& hw) {
  hw.io.out(hw.line_record.output_port, hw.line_record.command_shadow);
}

void write_direct(Hardware& hw, std::uint8_t value) {
  hw.io.out(hw.line_record.output_port, value);
  bit_delay(hw);
}

}  // namespace

void raise_lines(Hardware& hw, std::uint8_t masks) {
  hw.line_record.command_shadow = static_cast<std::uint8_t>(hw.line_record.command_shadow | masks);
  write_shadow(hw);
}

void lower_lines(Hardware& hw, std::uint8_t masks) {
  hw.line_record.command_shadow = static_cast<std::uint8_t>(hw.line_record.command_shadow & ~masks);
  write_shadow(hw);
}

bool sample_data_in(Hardware& hw) { return data_in_one(hw, hw.io.in(hw.line_record.input_port)); }

void sample_data_in_later(Hardware& hw, std::uint8_t* raw) {
  hw.io.in_later(hw.line_record.input_port, raw);
}

void settle_samples(Hardware& hw) { hw.io.settle_reads(); }

bool data_in_one(const Hardware& hw, std::uint8_t raw) {
  return (raw & hw.line_record.data_in_mask) == 0;
}

// The standard 8251A software reset: three zero bytes bring the USART to the
// command state from wherever it was, then internal reset, mode, command.
void port_init(Hardware& hw) {
  write_direct(hw, 0x00);
  write_direct(hw, 0x00);
  write_direct(hw, 0x00);
  write_direct(hw, 0x40);
  write_direct(hw, 0x4E);
  write_direct(hw, 0x00);
}

void lines_off(Hardware& hw) {
  hw.line_record.command_shadow = 0;
  write_shadow(hw);
}

void enter_program_mode(Hardware& hw) {
  const LineRecord& lp = hw.line_record;
  lower_lines(hw, lp.clock_mask);
  lower_lines(hw, lp.data_mask);
  raise_lines(hw, lp.vpp_mask);
  for (int i = 0; i < 50; ++i) wait_10ms(hw);
  lower_lines(hw, lp.vpp_mask);
  wait_10ms(hw);
  raise_lines(hw, lp.vpp_mask);
  wait_10ms(hw);
}

void restart_program_mode(Hardware& hw) {
  lower_lines(hw, hw.line_record.vpp_mask);
  wait_10ms(hw);
  raise_lines(hw, hw.line_record.vpp_mask);
  wait_10ms(hw);
}

void clock_one(Hardware& hw) {
  const LineRecord& lp = hw.line_record;
  raise_lines(hw, static_cast<std::uint8_t>(lp.clock_mask | lp.data_mask));
  bit_delay(hw);
  lower_lines(hw, lp.clock_mask);
  bit_delay(hw);
  lower_lines(hw, lp.data_mask);
}

void clock_zero(Hardware& hw) {
  raise_lines(hw, hw.line_record.clock_mask);
  bit_delay(hw);
  lower_lines(hw, hw.line_record.clock_mask);
}

// The loops are counted exactly as on the original machine: bit_delay
// compares as signed 16-bit, unit_delay as unsigned 16-bit. Each iteration
// goes through the port access, which both paces it and keeps any optimiser
// from removing it.
void bit_delay(Hardware& hw) {
  const std::int16_t count = hw.line_record.bit_delay_count;
  for (std::int16_t i = 0; i < count; i = static_cast<std::int16_t>(i + 1)) {
    hw.io.delay_iteration();
  }
}

void unit_delay(Hardware& hw) {
  for (std::uint16_t i = 0; i < hw.line_record.unit_delay_count;
       i = static_cast<std::uint16_t>(i + 1)) {
    hw.io.delay_iteration();
  }
}

void wait_10ms(Hardware& hw) {
  for (int i = 0; i < 100; ++i) unit_delay(hw);
}

}  // namespace mova
