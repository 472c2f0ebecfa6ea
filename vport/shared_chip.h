// The simulated chip's memory in the shared page: what a process that
// drives the chip publishes there after each change, and takes from there
// when another process has changed it.
#pragma once

#include <cstdint>
#include <span>

#include "sim/memory_area.h"
#include "vport/shared_state.h"

namespace mova::vport {

// The cells the areas hold, area after area.
std::size_t cell_count(std::span<const sim::MemoryArea> areas);

// mova-vport's side: the first current copy, from the areas, which hold
// the cells the shared state was made for.
void start_shared_chip(SharedState& state, std::span<const sim::MemoryArea> areas);
// The current copy into the areas.
void take_shared_chip(SharedState& state, std::span<const sim::MemoryArea> areas);
// The areas into the copy that is not current, which then becomes current.
// Returns the new generation. The caller holds chip_lock.
std::uint64_t publish_shared_chip(SharedState& state, std::span<const sim::MemoryArea> areas);

}  // namespace mova::vport
