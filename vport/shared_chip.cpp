#include "vport/shared_chip.h"

#include <algorithm>

namespace mova::vport {

std::size_t cell_count(std::span<const sim::MemoryArea> areas) {
  std::size_t count = 0;
  for (const sim::MemoryArea& area : areas) count += area.cells.size();
  return count;
}

namespace {

void copy_out(std::span<const sim::MemoryArea> areas, std::uint16_t* to) {
  for (const sim::MemoryArea& area : areas) to = std::copy(area.cells.begin(), area.cells.end(), to);
}

}  // namespace

void start_shared_chip(SharedState& state, std::span<const sim::MemoryArea> areas) {
  copy_out(areas, state.chip_copy(0));
  state.chip_current.store(0);
  state.chip_generation.store(1);
}

void take_shared_chip(SharedState& state, std::span<const sim::MemoryArea> areas) {
  const std::uint16_t* from = state.chip_copy(state.chip_current.load());
  for (const sim::MemoryArea& area : areas) {
    std::copy(from, from + area.cells.size(), area.cells.begin());
    from += area.cells.size();
  }
}

std::uint64_t publish_shared_chip(SharedState& state, std::span<const sim::MemoryArea> areas) {
  const std::uint32_t next = 1 - state.chip_current.load();
  copy_out(areas, state.chip_copy(next));
  state.chip_current.store(next);
  return state.chip_generation.fetch_add(1) + 1;
}

}  // namespace mova::vport
