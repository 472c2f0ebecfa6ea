#include "vport/shared_state.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace mova::vport {

namespace {

constexpr int lowest_inherited_fd = 10;  // clear of the standard streams and the first opens

SharedState* map_state(int fd, std::size_t size) {
  void* page = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return page == MAP_FAILED ? nullptr : static_cast<SharedState*>(page);
}

}  // namespace

SharedState* create_shared_state(const PortSettings& settings, std::uint32_t chip_cells,
                                 int& fd) {
  const int made = ::memfd_create("mova-vport", 0);
  if (made < 0) return nullptr;
  fd = ::fcntl(made, F_DUPFD_CLOEXEC, lowest_inherited_fd);
  const int saved = errno;
  ::close(made);
  if (fd < 0) {
    errno = saved;
    return nullptr;
  }
  const std::size_t size = shared_state_size(chip_cells);
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return nullptr;
  SharedState* state = map_state(fd, size);
  if (state == nullptr) return nullptr;
  new (state) SharedState{};
  state->settings = settings;
  state->chip_cells = chip_cells;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&state->lock, &attributes);
  pthread_mutex_init(&state->chip_lock, &attributes);
  pthread_mutexattr_destroy(&attributes);
  state->magic = state_magic;
  return state;
}

SharedState* attach_shared_state() {
  const char* text = std::getenv(state_variable);
  if (text == nullptr || *text == '\0') return nullptr;
  // Straight to the kernel: in the preloaded library open() is its own.
  const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, text, O_RDWR | O_CLOEXEC));
  if (fd < 0) return nullptr;
  struct stat status {};
  SharedState* state = nullptr;
  std::size_t size = 0;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_size >= static_cast<off_t>(sizeof(SharedState))) {
    size = static_cast<std::size_t>(status.st_size);
    state = map_state(fd, size);
  }
  ::close(fd);
  if (state == nullptr) return nullptr;
  if (state->magic != state_magic || size != shared_state_size(state->chip_cells)) {
    ::munmap(state, size);
    return nullptr;
  }
  return state;
}

HoldersLock::HoldersLock(pthread_mutex_t& lock) : lock_(lock) {
  // EOWNERDEAD still means the lock was taken. Without marking it consistent, the unlock would
  // leave the mutex unusable for good.
  if (pthread_mutex_lock(&lock_) == EOWNERDEAD) pthread_mutex_consistent(&lock_);
}

HoldersLock::~HoldersLock() {
  pthread_mutex_unlock(&lock_);
}

void count_unclosed_opens(SharedState& state, std::int64_t now_ns) {
  HoldersLock lock(state);
  for (int i = 0; i < max_holders; ++i) {
    if (state.holders[i] == 0 || state.holders_since[i] == not_counted) continue;
    const std::int64_t open_ns = now_ns - state.holders_since[i];
    state.port_ns.fetch_add(static_cast<std::uint64_t>(open_ns > 0 ? open_ns : 0));
    state.holders[i] = 0;
  }
}

namespace {

std::int64_t changed_ns(const struct stat& file) {
  return static_cast<std::int64_t>(file.st_ctim.tv_sec) * 1'000'000'000 + file.st_ctim.tv_nsec;
}

}  // namespace

bool is_replaceable_trace(const SharedState& state, const struct stat& found) {
  return static_cast<std::uint64_t>(found.st_ino) == state.trace_inode.load() &&
         static_cast<std::uint64_t>(found.st_dev) == state.trace_device.load() &&
         changed_ns(found) == state.trace_changed_ns.load();
}

void keep_as_replaceable_trace(SharedState& state, const struct stat& found) {
  state.trace_device.store(static_cast<std::uint64_t>(found.st_dev));
  state.trace_inode.store(static_cast<std::uint64_t>(found.st_ino));
  state.trace_changed_ns.store(changed_ns(found));
}

}  // namespace mova::vport
