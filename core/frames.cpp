#include "core/frames.h"

#include <array>
#include <cstddef>

#include "core/read_tally.h"

namespace mova {

namespace {

void clock_bit(Hardware& hw, bool one) {
  if (one) {
    clock_one(hw);
  } else {
    clock_zero(hw);
  }
  bit_delay(hw);
}

void command_to_frame_gap(Hardware& hw) {
  if (hw.frame_gap == FrameGap::four_bit_delays) {
    for (int i = 0; i < 4; ++i) bit_delay(hw);
  } else {
    for (int i = 0; i < 15; ++i) unit_delay(hw);
  }
}

}  // namespace

void send_command(Hardware& hw, std::uint8_t code) {
  for (int bit = 0; bit < 6; ++bit) clock_bit(hw, ((code >> bit) & 1) != 0);
}

void load_word(Hardware& hw, std::uint8_t code, std::uint16_t data) {
  send_command(hw, code);
  command_to_frame_gap(hw);
  clock_bit(hw, false);  // start bit
  for (int bit = 0; bit < 14; ++bit) clock_bit(hw, ((data >> bit) & 1) != 0);
  clock_bit(hw, false);  // stop bit
}

// The chip drives DATA from the second rising clock of the frame; the data
// line is raised only from just after each read clock until its sample, so
// the circuit's pull-up lets the chip's level through.
std::uint16_t read_word(Hardware& hw, std::uint8_t code) {
  send_command(hw, code);
  command_to_frame_gap(hw);
  clock_bit(hw, true);  // start bit
  std::array<std::uint8_t, 14> samples{};
  for (std::uint8_t& sample : samples) {
    clock_zero(hw);
    raise_lines(hw, hw.line_record.data_mask);
    bit_delay(hw);
    sample_data_in_later(hw, &sample);
    lower_lines(hw, hw.line_record.data_mask);
    bit_delay(hw);
  }
  clock_bit(hw, true);  // stop bit
  // The word is needed only now, so a backend may answer all its samples at once.
  settle_samples(hw);
  std::uint16_t result = 0;
  for (std::size_t bit = 0; bit < samples.size(); ++bit) {
    if (data_in_one(hw, samples[bit])) result = static_cast<std::uint16_t>(result | (1u << bit));
  }
  if (hw.read_tally != nullptr) hw.read_tally->note(code, result);
  return result;
}

void increment_address(Hardware& hw) { send_command(hw, 6); }

}  // namespace mova
