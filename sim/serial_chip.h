// What every chip model shares: the serial decoder on its pins, and the
// cell that never takes a write (the fail= fault).
#pragma once

#include <cstdint>

#include "sim/chip.h"
#include "sim/serial_decoder.h"

namespace mova::sim {

class SerialChip : public Chip, protected CommandSet {
 public:
  void on_pins(std::uint64_t time_us, const Pins& pins) override;
  std::optional<bool> driven_data(std::uint64_t time_us) override;

  // Makes the cell at this chip address keep its value whatever is written
  // or erased there. False when the chip has no cell there.
  bool set_failing_cell(std::uint32_t address);

 protected:
  explicit SerialChip(std::uint32_t hold_us);

  // Every change of a memory cell goes through here.
  void store(std::uint16_t& cell, std::uint16_t value) const;
  void note(std::uint64_t time_us, std::string what) { violations_.note(time_us, std::move(what)); }

 private:
  SerialDecoder decoder_;
  const std::uint16_t* failing_cell_ = nullptr;
};

}  // namespace mova::sim
