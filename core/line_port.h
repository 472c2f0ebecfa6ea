// Line operations and calibrated delays of the programmer circuit.
//
// Clock, data and Vpp are bits of the 8251A command register; the register
// cannot be read back, so every change goes through command_shadow and the
// whole byte is written again.
#pragma once

#include <cstdint>

#include "core/port_access.h"

namespace mova {

struct ReadTally;

// The record of the programmer lines: the I/O ports they are on, the shadow of
// the command register, each line's bit and the calibrated delay counts.
struct LineRecord {
  std::uint16_t output_port = 0x32;
  std::uint16_t input_port = 0x33;
  std::uint8_t command_shadow = 0;
  std::uint8_t data_mask = 0x02;
  std::uint8_t clock_mask = 0x20;
  std::uint8_t vpp_mask = 0x08;
  std::uint8_t data_in_mask = 0x40;
  std::int16_t bit_delay_count = 20;
  std::uint16_t unit_delay_count = 200;
};

// The wait between a command and its data frame differs between the two
// chip families' programs.
enum class FrameGap {
  four_bit_delays,      // movaf84: 4 bit_delay (about 40 us)
  fifteen_unit_delays,  // mova509: 15 unit_delay (about 1.5 ms)
};

// Everything a chip operation needs to drive the lines: the line record of
// the run and the port it writes to.
struct Hardware {
  explicit Hardware(PortAccess& port_access, FrameGap gap = FrameGap::four_bit_delays)
      : io(port_access), frame_gap(gap) {}
  LineRecord line_record;
  PortAccess& io;
  FrameGap frame_gap;
  // While an operation runs, every word read is counted here.
  ReadTally* read_tally = nullptr;
};

void port_init(Hardware& hw);
void lines_off(Hardware& hw);
void enter_program_mode(Hardware& hw);
void restart_program_mode(Hardware& hw);
void clock_one(Hardware& hw);
void clock_zero(Hardware& hw);

// Single line changes: update the shadow, then write the whole byte.
void raise_lines(Hardware& hw, std::uint8_t masks);
void lower_lines(Hardware& hw, std::uint8_t masks);
// True when the data-in line reads as a 1 bit from the chip.
bool sample_data_in(Hardware& hw);
// The same sample, whose value is wanted only after settle_samples(): a
// frame's samples then travel together on a batching backend.
void sample_data_in_later(Hardware& hw, std::uint8_t* raw);
void settle_samples(Hardware& hw);
bool data_in_one(const Hardware& hw, std::uint8_t raw);

void bit_delay(Hardware& hw);
void unit_delay(Hardware& hw);
void wait_10ms(Hardware& hw);

}  // namespace mova
