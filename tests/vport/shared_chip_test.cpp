// The chip in the shared state holds as many cells as the model in the
// socket has, however many: a second mapping of the same state, as a
// process of the command makes it, sees every cell that mova-vport's side
// put there, and mova-vport's side every cell the command wrote back.
#include "vport/shared_chip.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "vport/shared_state.h"

namespace mova::test::vport {
namespace {

using mova::vport::SharedState;

// A chip's memory of the given area sizes, each cell its own value.
struct Areas {
  std::vector<std::vector<std::uint16_t>> cells;
  std::vector<sim::MemoryArea> areas;

  explicit Areas(std::vector<std::size_t> sizes, std::uint16_t seed) {
    for (const std::size_t size : sizes) {
      std::vector<std::uint16_t>& area = cells.emplace_back(size);
      for (std::size_t i = 0; i < size; ++i) {
        area[i] = static_cast<std::uint16_t>((seed + 31 * (i + cells.size())) & 0x3FFF);
      }
    }
    std::uint32_t address = 0;
    for (std::vector<std::uint16_t>& area : cells) {
      areas.push_back({.address = address, .cells = area, .max_value = 0x3FFF});
      address += 0x1000;
    }
  }
};

// The state as the command's processes find it, through MOVA_VPORT.
SharedState* attach_through_variable(int fd) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  ::setenv(mova::vport::state_variable, path.c_str(), 1);
  SharedState* state = mova::vport::attach_shared_state();
  ::unsetenv(mova::vport::state_variable);
  return state;
}

TEST(SharedChip, HoldsEveryCellOfAChipLargerThanTheOldFixedCopy) {
  // 4K program words, the ID/configuration locations and 256 EEPROM bytes:
  // twice as many cells as the copies once held.
  const std::vector<std::size_t> sizes = {4096, 8, 256};
  const Areas started(sizes, 1);
  mova::vport::PortSettings settings{};
  int fd = -1;
  SharedState* tool = mova::vport::create_shared_state(
      settings, static_cast<std::uint32_t>(mova::vport::cell_count(started.areas)), fd);
  ASSERT_NE(tool, nullptr);
  mova::vport::start_shared_chip(*tool, started.areas);

  SharedState* command = attach_through_variable(fd);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->chip_cells, 4096u + 8 + 256);
  Areas seen(sizes, 0);
  mova::vport::take_shared_chip(*command, seen.areas);
  EXPECT_TRUE(seen.cells == started.cells) << "the command sees the chip mova-vport started";

  const Areas written(sizes, 7);
  mova::vport::publish_shared_chip(*command, written.areas);
  Areas saved(sizes, 0);
  mova::vport::take_shared_chip(*tool, saved.areas);
  EXPECT_TRUE(saved.cells == written.cells)
      << "mova-vport sees what the command wrote, last cell too";

  ::munmap(command, mova::vport::shared_state_size(command->chip_cells));
  ::munmap(tool, mova::vport::shared_state_size(tool->chip_cells));
  ::close(fd);
}

// A mapping whose size does not fit the chip it says it holds is no state
// of ours: a process would read past its end.
TEST(SharedChip, AStateCutShortIsNotAttached) {
  mova::vport::PortSettings settings{};
  int fd = -1;
  SharedState* tool = mova::vport::create_shared_state(settings, 3000, fd);
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(mova::vport::shared_state_size(2999))), 0);
  EXPECT_EQ(attach_through_variable(fd), nullptr);
  ::munmap(tool, mova::vport::shared_state_size(3000));
  ::close(fd);
}

}  // namespace
}  // namespace mova::test::vport
