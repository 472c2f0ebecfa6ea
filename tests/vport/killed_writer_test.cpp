// The shared chip survives a writer that dies in the middle of a copy: its
// half-written copy never becomes current, and the lock it held passes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <span>
#include <vector>

#include "vport/shared_chip.h"
#include "vport/shared_state.h"

namespace mova::test::vport {
namespace {

using mova::vport::HoldersLock;
using mova::vport::SharedState;

TEST(SharedChipWriter, KilledMidCopyLeavesTheCurrentCopyWhole) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t cells = page / sizeof(std::uint16_t) + 16;  // past the first page
  int fd = -1;
  SharedState* state = mova::vport::create_shared_state({}, static_cast<std::uint32_t>(cells), fd);
  ASSERT_NE(state, nullptr);
  std::vector<std::uint16_t> old_cells(cells, 0x1111);
  const sim::MemoryArea old_chip[] = {{.address = 0, .cells = old_cells, .max_value = 0x3FFF}};
  mova::vport::start_shared_chip(*state, old_chip);

  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // The new cells end on a page that cannot be read: the copy dies there,
    // half done, with the chip's lock held.
    void* pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    auto* first = static_cast<std::uint16_t*>(pages);
    std::fill(first, first + page / sizeof(std::uint16_t), std::uint16_t{0x2222});
    ::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE);
    const sim::MemoryArea new_chip[] = {
        {.address = 0, .cells = std::span<std::uint16_t>(first, cells), .max_value = 0x3FFF}};
    ::signal(SIGSEGV, SIG_DFL);
    HoldersLock lock(state->chip_lock);
    mova::vport::publish_shared_chip(*state, new_chip);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was to die mid-copy";

  // The lock passes to the next taker, who learns its holder died.
  EXPECT_EQ(::pthread_mutex_trylock(&state->chip_lock), EOWNERDEAD);
  ::pthread_mutex_consistent(&state->chip_lock);
  ::pthread_mutex_unlock(&state->chip_lock);
  EXPECT_EQ(state->chip_generation.load(), 1u) << "no new copy was made current";
  std::vector<std::uint16_t> seen(cells, 0);
  const sim::MemoryArea taken[] = {{.address = 0, .cells = seen, .max_value = 0x3FFF}};
  mova::vport::take_shared_chip(*state, taken);
  EXPECT_EQ(seen, old_cells);

  // And the chip goes on: a whole copy becomes current.
  std::vector<std::uint16_t> next_cells(cells, 0x3333);
  const sim::MemoryArea next_chip[] = {{.address = 0, .cells = next_cells, .max_value = 0x3FFF}};
  {
    HoldersLock lock(state->chip_lock);
    EXPECT_EQ(mova::vport::publish_shared_chip(*state, next_chip), 2u);
  }
  mova::vport::take_shared_chip(*state, taken);
  EXPECT_EQ(seen, next_cells);
  ::close(fd);
}

}  // namespace
}  // namespace mova::test::vport
