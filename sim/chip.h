// A chip in the simulated socket, seen from its pins.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/memory_area.h"
#include "sim/violations.h"

namespace mova::sim {

struct Pins {
  bool clock = false;
  bool data = false;  // the level the programmer drives through its resistor
  bool vpp = false;   // MCLR at the programming voltage
};

class Chip {
 public:
  Chip() = default;
  Chip(const Chip&) = delete;
  Chip& operator=(const Chip&) = delete;
  virtual ~Chip() = default;

  // The programmer changed at least one pin at this simulated time.
  virtual void on_pins(std::uint64_t time_us, const Pins& pins) = 0;
  // The level the chip drives on DATA at this time, or nothing while it does
  // not drive the pin.
  virtual std::optional<bool> driven_data(std::uint64_t time_us) = 0;
  // The run ends at this time (lines already low).
  virtual void finish(std::uint64_t /*time_us*/) {}
  // The chip's memory, area by area; the spans stay valid for the chip's life.
  virtual std::vector<MemoryArea> memory() { return {}; }
  // Moves on with every change of a memory cell, so that a copy of the
  // memory kept elsewhere is brought up to date only when it is stale.
  virtual std::uint64_t memory_version() const { return 0; }

  // What the chip saw go against the programming protocol, not yet taken.
  ViolationLog& violations() { return violations_; }
  // What the chip has to tell besides, not yet taken.
  NoteLog& notes() { return notes_; }

 protected:
  ViolationLog violations_;
  NoteLog notes_;
};

}  // namespace mova::sim
