#include "sim/serial_chip.h"

namespace mova::sim {

SerialChip::SerialChip(std::uint32_t hold_us) : decoder_(*this, violations_, hold_us) {}

void SerialChip::on_pins(std::uint64_t time_us, const Pins& pins) {
  decoder_.on_pins(time_us, pins);
}

std::optional<bool> SerialChip::driven_data(std::uint64_t /*time_us*/) {
  return decoder_.driven_data();
}

bool SerialChip::set_failing_cell(std::uint32_t address) {
  for (const MemoryArea& area : memory()) {
    if (address >= area.address && address - area.address < area.cells.size()) {
      failing_cell_ = &area.cells[address - area.address];
      return true;
    }
  }
  return false;
}

void SerialChip::store(std::uint16_t& cell, std::uint16_t value) const {
  if (&cell != failing_cell_) cell = value;
}

}  // namespace mova::sim
