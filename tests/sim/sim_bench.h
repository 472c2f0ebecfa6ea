// Benches for the simulated chips: a chip behind the simulated programmer,
// driven through the register model and the core's line operations and
// frames, with the delays calibrated as timer_base 100 sets them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/frames.h"
#include "core/line_port.h"
#include "port/registers.h"
#include "sim/chip_models.h"
#include "sim/programmer.h"
#include "sim/serial_decoder.h"

namespace mova::test {

inline std::unique_ptr<sim::SerialChip> new_chip(std::string_view model,
                                                 const sim::ChipOptions& options = {}) {
  std::string error;
  std::unique_ptr<sim::SerialChip> chip = sim::make_chip(model, options, error);
  EXPECT_TRUE(chip) << error;
  return chip;
}

inline bool twelve_bit(std::string_view model) {
  return model.substr(0, 5) == "pic12";
}

struct Bench {
  explicit Bench(std::unique_ptr<sim::Chip> socket, FrameGap gap = FrameGap::four_bit_delays,
                 bool strict = false)
      : chip(socket.get()), programmer(options(strict), std::move(socket)), hw(registers, gap) {
    registers.attach(&programmer);
    hw.line_record.unit_delay_count = 100;
    hw.line_record.bit_delay_count = 10;
  }
  // The named model with its own program's frame gap.
  explicit Bench(std::string_view model, const sim::ChipOptions& chip_options = {},
                 bool strict = false)
      : Bench(new_chip(model, chip_options),
              twelve_bit(model) ? FrameGap::fifteen_unit_delays : FrameGap::four_bit_delays,
              strict) {}

  sim::ProgrammerOptions options(bool strict) {
    sim::ProgrammerOptions o;
    o.strict = strict;
    o.message = [this](const std::string& line) { messages.push_back(line); };
    o.strict_stop = [this] { ++strict_stops; };
    return o;
  }

  void wait_us(std::uint64_t us) {
    for (std::uint64_t i = 0; i < us; ++i) registers.delay_iteration();
  }
  std::uint64_t now() { return programmer.now_us(); }
  // The chip's memory cell at this chip word address (as the image holds it).
  std::uint16_t& cell(std::uint32_t address) {
    for (const sim::MemoryArea& area : chip->memory()) {
      if (address >= area.address && address - area.address < area.cells.size()) {
        return area.cells[address - area.address];
      }
    }
    ADD_FAILURE() << "no cell at " << address;
    static std::uint16_t none = 0;
    return none;
  }

  std::vector<std::string> messages;
  int strict_stops = 0;
  sim::Chip* chip;
  Registers registers;
  sim::Programmer programmer;
  Hardware hw;
};

// Drives a chip's pins directly, at simulated times of its own.
class PinDriver {
 public:
  explicit PinDriver(sim::Chip& chip) : chip_(chip) {}

  void set(bool clock, bool data, bool vpp) {
    pins_ = {clock, data, vpp};
    chip_.on_pins(now, pins_);
  }
  void clock(bool level) { set(level, pins_.data, pins_.vpp); }
  void vpp(bool level) { set(pins_.clock, pins_.data, level); }
  std::optional<bool> driven() { return chip_.driven_data(now); }
  // Vpp up with CLOCK and DATA low, then the hold time.
  void enter(std::uint64_t hold_us = 5) {
    set(false, false, false);
    vpp(true);
    now += hold_us;
  }
  // One clock with DATA at this level, 1 us high and 1 us low; DATA goes
  // back low at the end, clear of the falling edge that latched it.
  void bit(bool value) {
    set(pins_.clock, value, pins_.vpp);
    clock(true);
    now += 1;
    clock(false);
    now += 1;
    set(false, false, pins_.vpp);
  }
  void bits(unsigned value, int count) {
    for (int i = 0; i < count; ++i) bit(((value >> i) & 1) != 0);
  }
  // A data frame: start bit, 14 data bits, stop bit.
  void frame(std::uint16_t word) { bits(static_cast<unsigned>(word & 0x3FFF) << 1, 16); }

  std::uint64_t now = 0;

 private:
  sim::Chip& chip_;
  sim::Pins pins_{};
};

// What a command set saw from the decoder, in order.
struct DecodedEvent {
  std::string what;  // "entered", "left", "start", "command", "loaded", "read"
  std::uint64_t time_us;
  unsigned value = 0;  // code, or code << 16 | word for "loaded"
  friend bool operator==(const DecodedEvent&, const DecodedEvent&) = default;
};

// A chip that only decodes: it records what the shared decoder assembles and
// the level of DATA at every falling clock, and answers reads with one word.
class RecordingChip : public sim::Chip, private sim::CommandSet {
 public:
  explicit RecordingChip(std::uint32_t hold_us = 5) : decoder_(*this, violations_, notes_, hold_us) {}

  void on_pins(std::uint64_t time_us, const sim::Pins& pins) override {
    if (pins.vpp && clock_ && !pins.clock) falling_bits.push_back(data_);
    if (pins.vpp && !clock_ && pins.clock) rising_times.push_back(time_us);
    clock_ = pins.clock;
    data_ = pins.data;
    decoder_.on_pins(time_us, pins);
  }
  std::optional<bool> driven_data(std::uint64_t) override { return decoder_.driven_data(); }

  std::vector<DecodedEvent> events;
  std::vector<bool> falling_bits;           // DATA at each falling clock with Vpp up
  std::vector<std::uint64_t> rising_times;  // of the clock, with Vpp up
  std::uint16_t read_answer = 0;

 private:
  void entered(std::uint64_t t) override { events.push_back({"entered", t}); }
  void left(std::uint64_t t) override { events.push_back({"left", t}); }
  void command_starting(std::uint64_t t) override { events.push_back({"start", t}); }
  sim::Frame frame_of(std::uint8_t code) const override {
    return code == 4                ? sim::Frame::data_out
           : code == 0 || code == 2 ? sim::Frame::data_in
                                    : sim::Frame::none;
  }
  void command(std::uint8_t code, std::uint64_t t) override {
    events.push_back({"command", t, code});
  }
  void loaded(std::uint8_t code, std::uint16_t word, std::uint64_t t) override {
    events.push_back({"loaded", t, static_cast<unsigned>(code) << 16 | word});
  }
  std::uint16_t read(std::uint8_t code, std::uint64_t t) override {
    events.push_back({"read", t, code});
    return read_answer;
  }

  sim::SerialDecoder decoder_;
  bool clock_ = false;
  bool data_ = false;
};

// A recording chip behind the programmer, in programming mode.
struct RecordingBench {
  explicit RecordingBench(FrameGap gap = FrameGap::four_bit_delays)
      : RecordingBench(std::make_unique<RecordingChip>(), gap) {}

  RecordingChip& chip;
  Bench bench;

 private:
  RecordingBench(std::unique_ptr<RecordingChip> socket, FrameGap gap)
      : chip(*socket), bench(std::move(socket), gap) {
    enter_program_mode(bench.hw);
  }
};

// A chip's memory, cell by cell, by chip word address.
using ChipCells = std::map<std::uint32_t, std::uint16_t>;

// Every cell, once the lines are off: a cycle still running then has ended.
inline ChipCells snapshot(Bench& bench) {
  lines_off(bench.hw);
  ChipCells cells;
  for (const sim::MemoryArea& area : bench.chip->memory()) {
    for (std::size_t i = 0; i < area.cells.size(); ++i) {
      cells[area.address + static_cast<std::uint32_t>(i)] = area.cells[i];
    }
  }
  return cells;
}

inline void PrintTo(const DecodedEvent& e, std::ostream* os) {
  *os << "{" << e.what << " at " << e.time_us << " us, 0x" << std::hex << e.value << std::dec
      << "}";
}

}  // namespace mova::test

namespace mova::sim {
inline void PrintTo(const Violation& v, std::ostream* os) {
  *os << violation_line(v);
}
}  // namespace mova::sim
