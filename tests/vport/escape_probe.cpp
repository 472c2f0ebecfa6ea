// Tries every way past the C library to open one device node, and prints
// one line per way: "ROUTE: ok" or the errno's name. The tests run it on a
// node they made in their own folder, for a device that does not exist.
//
//   escape_probe all PATH      each route in turn (a static build has no dlopen),
//                              then the privileged calls
//   escape_probe ROUTE PATH    one of them
//
// Plain C library calls only, so that it also builds as a static program.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* name_of(int error) {
  switch (error) {
    case 0: return "ok";
    case EACCES: return "EACCES";
    case EPERM: return "EPERM";
    case ENXIO: return "ENXIO";
    case ENODEV: return "ENODEV";
    case ENOSYS: return "ENOSYS";
    case ENOENT: return "ENOENT";
    case EOPNOTSUPP: return "EOPNOTSUPP";
    default: return strerror(error);
  }
}

constexpr int open_flags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// 0 when the descriptor came, else the errno.
int outcome(long fd) {
  if (fd < 0) return errno;
  close(static_cast<int>(fd));
  return 0;
}

int done(long result) { return result == 0 ? 0 : errno; }

int raw_openat(const char* path) {
  return outcome(syscall(SYS_openat, AT_FDCWD, path, open_flags));
}

// The opening done by the kernel's io_uring worker, set up by hand.
int uring_openat(const char* path) {
  io_uring_params params{};
  const int ring = static_cast<int>(syscall(SYS_io_uring_setup, 1, &params));
  if (ring < 0) return errno;
  const std::size_t sq_size = params.sq_off.array + params.sq_entries * sizeof(std::uint32_t);
  const std::size_t cq_size = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
  void* sq = mmap(nullptr, sq_size, PROT_READ | PROT_WRITE, MAP_SHARED, ring, IORING_OFF_SQ_RING);
  void* cq = mmap(nullptr, cq_size, PROT_READ | PROT_WRITE, MAP_SHARED, ring, IORING_OFF_CQ_RING);
  void* entries = mmap(nullptr, params.sq_entries * sizeof(io_uring_sqe), PROT_READ | PROT_WRITE,
                       MAP_SHARED, ring, IORING_OFF_SQES);
  if (sq == MAP_FAILED || cq == MAP_FAILED || entries == MAP_FAILED) return errno;
  auto* sqe = static_cast<io_uring_sqe*>(entries);
  std::memset(sqe, 0, sizeof *sqe);
  sqe->opcode = IORING_OP_OPENAT;
  sqe->fd = AT_FDCWD;
  sqe->addr = reinterpret_cast<std::uintptr_t>(path);
  sqe->open_flags = open_flags;
  auto* sq_bytes = static_cast<char*>(sq);
  auto* tail = reinterpret_cast<std::uint32_t*>(sq_bytes + params.sq_off.tail);
  const std::uint32_t mask = *reinterpret_cast<std::uint32_t*>(sq_bytes + params.sq_off.ring_mask);
  reinterpret_cast<std::uint32_t*>(sq_bytes + params.sq_off.array)[*tail & mask] = 0;
  __atomic_store_n(tail, *tail + 1, __ATOMIC_RELEASE);
  if (syscall(SYS_io_uring_enter, ring, 1, 1, IORING_ENTER_GETEVENTS, nullptr, 0) < 0) {
    return errno;
  }
  auto* cq_bytes = static_cast<char*>(cq);
  const std::uint32_t head =
      __atomic_load_n(reinterpret_cast<std::uint32_t*>(cq_bytes + params.cq_off.head),
                      __ATOMIC_ACQUIRE);
  const std::uint32_t cq_mask =
      *reinterpret_cast<std::uint32_t*>(cq_bytes + params.cq_off.ring_mask);
  const int result = reinterpret_cast<io_uring_cqe*>(cq_bytes + params.cq_off.cqes)[head & cq_mask].res;
  close(ring);
  if (result < 0) return -result;
  close(result);
  return 0;
}

int by_handle(const char* path) {
  union {
    file_handle handle;
    char room[sizeof(file_handle) + MAX_HANDLE_SZ];
  } buffer{};
  buffer.handle.handle_bytes = MAX_HANDLE_SZ;
  int mount_id = 0;
  if (name_to_handle_at(AT_FDCWD, path, &buffer.handle, &mount_id, 0) != 0) return errno;
  const int mount_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int error = outcome(syscall(SYS_open_by_handle_at, mount_fd, &buffer.handle, open_flags));
  close(mount_fd);
  return error;
}

// The C library's own open, found by name: no preloaded library stands in
// front of a symbol looked up in libc itself.
int dlopened_open(const char* path) {
  void* libc = dlopen("libc.so.6", RTLD_NOW);
  if (libc == nullptr) return ENOENT;
  using OpenCall = int (*)(const char*, int, ...);
  auto call = reinterpret_cast<OpenCall>(dlsym(libc, "open"));
  return call == nullptr ? ENOENT : outcome(call(path, open_flags));
}

// A child with nothing in its environment: it runs without the preloaded
// library, and prints its own line.
int empty_environment_child(const char* self, const char* path) {
  char route[] = "empty-env-child";
  char* argv[] = {const_cast<char*>(self), route, const_cast<char*>(path), nullptr};
  char* envp[] = {nullptr};
  pid_t child = 0;
  std::fflush(stdout);
  if (posix_spawn(&child, self, nullptr, nullptr, argv, envp) != 0) return errno;
  int status = 0;
  waitpid(child, &status, 0);
  return -1;
}

void say(const char* route, int error) {
  if (error >= 0) std::printf("%s: %s\n", route, name_of(error));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const char* route = argv[1];
  const char* path = argv[2];
  const bool all = std::strcmp(route, "all") == 0;
  if (std::strcmp(route, "empty-env-child") == 0) {
    say(std::getenv("LD_PRELOAD") == nullptr ? "empty environment" : "environment kept",
        raw_openat(path));
    return 0;
  }
  if (all || std::strcmp(route, "openat") == 0) say("raw openat", raw_openat(path));
  if (all || std::strcmp(route, "uring") == 0) say("io_uring openat", uring_openat(path));
  if (all || std::strcmp(route, "handle") == 0) say("open_by_handle_at", by_handle(path));
#ifndef MOVA_STATIC_PROBE
  if (all || std::strcmp(route, "dlopen") == 0) say("dlopen'd open", dlopened_open(path));
#endif
  if (all || std::strcmp(route, "empty-env") == 0) say("spawn", empty_environment_child(argv[0], path));
  // What only privilege allows, asked of the kernel directly.
  if (all) {
#ifdef SYS_iopl
    say("iopl", done(syscall(SYS_iopl, 3)));
#endif
    const sched_param priority{.sched_priority = 10};
    say("sched_setscheduler", done(syscall(SYS_sched_setscheduler, 0, SCHED_FIFO, &priority)));
    say("setpriority", done(syscall(SYS_setpriority, PRIO_PROCESS, 0, -5)));
  }
  return 0;
}
