/*
 * Passes pin changes to the decoder, which calls back into the derived chip, and gives every model
 * the same guarded cell write and one-time note for ignored commands.
 */
#include "sim/serial_chip.h"

#include <cstdio>
#include <string>

namespace mova::sim {

SerialChip::SerialChip(std::uint32_t hold_us) : decoder_(*this, violations_, notes_, hold_us) {}

void SerialChip::on_pins(std::uint64_t time_us, const Pins& pins) {
  decoder_.on_pins(time_us, pins);
}

std::optional<bool> SerialChip::driven_data(std::uint64_t /*time_us*/) {
  return decoder_.driven_data();
}

bool SerialChip::set_failing_cell(std::uint32_t address) {
  for (const MemoryArea& area : memory()) {
    // The first test keeps the unsigned subtraction from wrapping for an address below the area.
    if (address >= area.address && address - area.address < area.cells.size()) {
      failing_cell_ = &area.cells[address - area.address];
      return true;
    }
  }
  return false;
}

void SerialChip::store(std::uint16_t& cell, std::uint16_t value) const {
  // Rewriting an equal value is not counted, so memory_version() moves only when a cell really
  // changes.
  if (&cell != failing_cell_ && cell != value) {
    cell = value;
    ++stores_;
  }
}

void SerialChip::ignored(std::uint8_t code, std::uint64_t time_us, std::string_view model) {
  // Six bits keep the index within the 64 flags.
  const std::size_t index = code & 0x3Fu;
  if (ignored_told_.test(index)) return;
  ignored_told_.set(index);
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(index));
  notes_.note(time_us, "the " + std::string(model) + " does not implement command " + text +
                           " and ignores it");
}

}  // namespace mova::sim
