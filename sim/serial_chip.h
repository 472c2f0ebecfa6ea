// What every chip model shares: the serial decoder on its pins, and the
// cell that never takes a write (the fail= fault).
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>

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
  std::uint64_t memory_version() const override { return stores_; }

 protected:
  explicit SerialChip(std::uint32_t hold_us);

  // Every change of a memory cell goes through here.
  void store(std::uint16_t& cell, std::uint16_t value) const;
  void note(std::uint64_t time_us, std::string what) { violations_.note(time_us, std::move(what)); }
  // A command code this model does not implement came in; the chip ignores
  // it, as the real one does. Told once per code for the life of the chip, so
  // that a loop sending it does not flood the user.
  void ignored(std::uint8_t code, std::uint64_t time_us, std::string_view model);

 private:
  SerialDecoder decoder_;
  const std::uint16_t* failing_cell_ = nullptr;
  std::bitset<64> ignored_told_;  // by 6-bit command code
  mutable std::uint64_t stores_ = 0;
};

}  // namespace mova::sim
