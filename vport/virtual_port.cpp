#include "vport/virtual_port.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "vport/next_libc.h"

namespace mova::vport {

namespace {

thread_local bool inside __attribute__((tls_model("initial-exec"))) = false;
thread_local bool making_port __attribute__((tls_model("initial-exec"))) = false;

// A break that a caller does not time itself: 0.25 s, as the kernel's.
constexpr std::int64_t default_break_ns = 250'000'000;

// The kernel lets a process with CAP_SYS_ADMIN open a tty taken for
// exclusive use; every other opener gets EBUSY.
bool may_ignore_exclusive() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
  return (data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective & CAP_TO_MASK(CAP_SYS_ADMIN)) != 0;
}

bool alive(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

int fail(int error) {
  errno = error;
  return -1;
}

// The caller's int at this address, read and written as the kernel does:
// an address that is not the caller's gives EFAULT, never a crash. The
// kernel checks the first access to each page (a system call of its own);
// a program passes the same variable call after call, so the page last
// found good is used directly.
constexpr std::uintptr_t page_size = 4096;

thread_local std::uintptr_t readable_page __attribute__((tls_model("initial-exec"))) = 0;
thread_local std::uintptr_t writable_page __attribute__((tls_model("initial-exec"))) = 0;

// The page of an int that lies within one page, or 0.
std::uintptr_t page_of(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t page = at & ~(page_size - 1);
  return page != 0 && (at + sizeof(int) - 1) / page_size == at / page_size ? page : 0;
}

bool read_user_int(const void* address, int& value) {
  const std::uintptr_t page = page_of(address);
  if (page != 0 && page == readable_page) {
    std::memcpy(&value, address, sizeof value);
    return true;
  }
  iovec local{&value, sizeof value};
  iovec remote{const_cast<void*>(address), sizeof value};
  const bool read = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) ==
                    static_cast<ssize_t>(sizeof value);
  if (read) readable_page = page;
  return read;
}

bool write_user_int(void* address, int value) {
  const std::uintptr_t page = page_of(address);
  if (page != 0 && page == writable_page) {
    std::memcpy(address, &value, sizeof value);
    return true;
  }
  iovec local{&value, sizeof value};
  iovec remote{address, sizeof value};
  const bool written = ::process_vm_writev(::getpid(), &local, 1, &remote, 1, 0) ==
                       static_cast<ssize_t>(sizeof value);
  if (written) writable_page = page;
  return written;
}

}  // namespace

bool inside_library() {
  return inside;
}

InsideLibrary::InsideLibrary() : was_(inside) {
  inside = true;
}

InsideLibrary::~InsideLibrary() {
  inside = was_;
}

VirtualPort* VirtualPort::get() {
  // Made once and kept to the end of the process, past every static
  // destructor that might still close the port.
  // While it is made, the C library calls it makes itself (closedir's
  // close) see no port rather than waiting for it.
  if (making_port) return nullptr;
  static VirtualPort* const port = []() -> VirtualPort* {
    InsideLibrary library;
    making_port = true;
    SharedState* state = attach_shared_state();
    VirtualPort* made = state != nullptr ? new VirtualPort(*state) : nullptr;
    making_port = false;
    return made;
  }();
  return port;
}

VirtualPort::VirtualPort(SharedState& state)
    : state_(state),
      clock_(state),
      clock_ptr_(state.settings.virtual_clock ? &clock_ : nullptr),
      lines_(state, clock_ptr_) {
  adopt_inherited();
}

// After an exec the descriptors stay open, the library's record of them
// does not: a descriptor on the pseudo-terminal that stands in for the port
// is the port again.
void VirtualPort::adopt_inherited() {
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return;
  std::vector<int> found;
  while (const dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || end == entry->d_name || fd == ::dirfd(folder) || fd >= tracked_fds) {
      continue;
    }
    struct stat node {};
    if (::fstat(static_cast<int>(fd), &node) == 0 && S_ISCHR(node.st_mode) &&
        node.st_rdev == state_.settings.device_number) {
      found.push_back(static_cast<int>(fd));
    }
  }
  ::closedir(folder);
  if (found.empty()) return;
  std::lock_guard lock(mutex_);
  termios settings{};
  const bool speed_zero =
      VPORT_NEXT(tcgetattr)(found.front(), &settings) == 0 && cfgetospeed(&settings) == B0;
  lines_.start(speed_zero);
  owner_ = ::getpid();
  hold(true, false);
  for (const int fd : found) mark(fd, true);
}

void VirtualPort::tell_once(std::atomic<bool>& told, const std::string& line) {
  if (told.exchange(true)) return;
  const std::string text = "mova-vport: " + line + "\n";
  (void)!VPORT_NEXT(write)(STDERR_FILENO, text.data(), text.size());
}

int VirtualPort::refuse_real_port(const char* path) {
  InsideLibrary library;
  tell_once(state_.device_refusal_told,
            std::string("refused to open ") + path +
                ": a real serial or parallel port is never opened under mova-vport (EACCES); "
                "the virtual port is " + state_.settings.path);
  return fail(EACCES);
}

int VirtualPort::refuse_port_access(const char* call) {
  InsideLibrary library;
  tell_once(port_access_told_, std::string(call) +
                                   ": direct I/O port access is refused under mova-vport (EPERM)");
  return fail(EPERM);
}

int VirtualPort::answer_scheduling(const char* call) {
  InsideLibrary library;
  tell_once(scheduling_told_, std::string(call) +
                                  ": a higher or real-time priority is answered without "
                                  "reaching the kernel under mova-vport");
  return 0;
}

bool VirtualPort::is_port_path(const char* path) const {
  return path != nullptr && std::strcmp(path, state_.settings.path) == 0;
}

bool VirtualPort::is_port_fd(int fd) const {
  if (fd < 0 || fd >= tracked_fds) return false;
  const auto index = static_cast<std::size_t>(fd);
  return (fd_bits_[index / 64].load(std::memory_order_relaxed) >> (index % 64) & 1) != 0;
}

const char* VirtualPort::device() const {
  return state_.settings.device;
}

void VirtualPort::mark(int fd, bool port) {
  const auto index = static_cast<std::size_t>(fd);
  const std::uint64_t bit = std::uint64_t{1} << (index % 64);
  if (port) {
    fd_bits_[index / 64].fetch_or(bit);
    fds_.insert(fd);
  } else {
    fd_bits_[index / 64].fetch_and(~bit);
    fds_.erase(fd);
  }
}

// Holders that died are dropped first: when none is left, the port has had
// its last close, and exclusive use ended with it.
bool VirtualPort::exclusive_refused() {
  HoldersLock lock(state_);
  bool any = false;
  for (pid_t& holder : state_.holders) {
    if (holder != 0 && !alive(holder)) holder = 0;
    any = any || holder != 0;
  }
  if (!any) state_.exclusive = false;
  return state_.exclusive && !may_ignore_exclusive();
}

void VirtualPort::hold(bool on, bool counted) {
  HoldersLock lock(state_);
  const pid_t self = ::getpid();
  bool any = false;
  bool placed = !on;
  for (int i = 0; i < max_holders; ++i) {
    pid_t& holder = state_.holders[i];
    if (holder == self && !on) holder = 0;
    if (holder == 0 && !placed) {
      holder = self;
      state_.holders_since[i] = counted ? lines_.opened_ns() : not_counted;
      placed = true;
    }
    any = any || holder != 0;
  }
  if (!any) state_.exclusive = false;
}

int VirtualPort::open(int flags, mode_t mode) {
  InsideLibrary library;
  std::lock_guard lock(mutex_);
  // A pulled adapter takes its device node with it.
  if (lines_.unplugged()) return fail(ENOENT);
  if (lines_.failed()) return fail(EIO);
  if (exclusive_refused()) return fail(EBUSY);
  const int fd = VPORT_NEXT(open)(state_.settings.device, flags, mode);
  if (fd < 0) return -1;
  if (fd >= tracked_fds) {
    VPORT_NEXT(close)(fd);
    return fail(EMFILE);
  }
  state_.opens.fetch_add(1);
  if (fds_.empty()) {
    termios settings{};
    const bool speed_zero =
        VPORT_NEXT(tcgetattr)(fd, &settings) == 0 && cfgetospeed(&settings) == B0;
    lines_.start(speed_zero);
    owner_ = ::getpid();
    hold(true, true);
  }
  mark(fd, true);
  return fd;
}

// The last descriptor of the port closes: the port hangs up as a serial
// port does, and exclusive use ends.
void VirtualPort::release(int fd) {
  mark(fd, false);
  if (!fds_.empty()) return;
  if (::getpid() != owner_) {
    lines_.abandon();
    return;
  }
  termios settings{};
  const bool hangup = VPORT_NEXT(tcgetattr)(fd, &settings) != 0 || (settings.c_cflag & HUPCL) != 0;
  lines_.finish(hangup);
  hold(false, false);
}

int VirtualPort::close(int fd) {
  {
    InsideLibrary library;
    std::lock_guard lock(mutex_);
    if (fds_.count(fd) != 0) release(fd);
  }
  return VPORT_NEXT(close)(fd);
}

void VirtualPort::forget(int fd) {
  InsideLibrary library;
  std::lock_guard lock(mutex_);
  if (fds_.count(fd) != 0) release(fd);
}

void VirtualPort::duplicated(int fd, int copy) {
  std::lock_guard lock(mutex_);
  if (fds_.count(fd) == 0) return;
  if (copy >= tracked_fds) {
    VPORT_NEXT(close)(copy);
    return;
  }
  mark(copy, true);
}

void VirtualPort::end_process() {
  InsideLibrary library;
  std::lock_guard lock(mutex_);
  while (!fds_.empty()) release(*fds_.begin());
}

int VirtualPort::ioctl(int fd, unsigned long request, void* argument) {
  InsideLibrary library;
  std::lock_guard lock(mutex_);
  // A hung-up tty answers every request with EIO.
  if (lines_.unplugged()) return fail(EIO);
  const auto number = static_cast<int>(reinterpret_cast<std::intptr_t>(argument));
  int error = 0;
  int bits = 0;
  switch (request) {
    case TIOCMGET:
      error = lines_.get(bits);
      if (error == 0 && !write_user_int(argument, bits)) return fail(EFAULT);
      break;
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
      if (!read_user_int(argument, bits)) return fail(EFAULT);
      error = request == TIOCMSET   ? lines_.set(bits)
              : request == TIOCMBIS ? lines_.raise(bits)
                                    : lines_.lower(bits);
      break;
    case TIOCSBRK:
    case TIOCCBRK:
      error = lines_.set_break(request == TIOCSBRK);
      break;
    case TCSBRK:  // a break of 0.25 s for 0, else only waits for the output to drain
      if (number == 0) error = lines_.pulse_break(default_break_ns);
      break;
    case TCSBRKP:  // in tenths of a second, 0 for the default
      error =
          lines_.pulse_break(number > 0 ? std::int64_t{number} * 100'000'000 : default_break_ns);
      break;
    case TIOCEXCL:
    case TIOCNXCL: {
      HoldersLock holders(state_);
      state_.exclusive = request == TIOCEXCL;
      break;
    }
    case TIOCGEXCL: {
      bool exclusive = false;
      {
        HoldersLock holders(state_);
        exclusive = state_.exclusive;
      }
      if (!write_user_int(argument, exclusive ? 1 : 0)) return fail(EFAULT);
      break;
    }
    case TCSETS:
    case TCSETSW:
    case TCSETSF: {
      const int result = VPORT_NEXT(ioctl)(fd, request, argument);
      if (result == 0) speed_check(fd);
      return result;
    }
    default:
      // The tty layer's own requests, answered by the pseudo-terminal; those
      // that need a serial driver fail with ENOTTY there, as on a driver
      // without them.
      return VPORT_NEXT(ioctl)(fd, request, argument);
  }
  return error == 0 ? 0 : fail(error);
}

void VirtualPort::speed_check(int fd) {
  termios settings{};
  if (VPORT_NEXT(tcgetattr)(fd, &settings) != 0) return;
  lines_.speed_changed(cfgetospeed(&settings) == B0, (settings.c_cflag & CRTSCTS) != 0);
}

int VirtualPort::tcgetattr(int fd, termios* settings) {
  if (unplugged()) return fail(EIO);
  return VPORT_NEXT(tcgetattr)(fd, settings);
}

int VirtualPort::tcsetattr(int fd, int when, const termios* settings) {
  InsideLibrary library;
  std::lock_guard lock(mutex_);
  if (lines_.unplugged()) return fail(EIO);
  const int result = VPORT_NEXT(tcsetattr)(fd, when, settings);
  if (result == 0) speed_check(fd);
  return result;
}

// tcsendbreak's duration, as the C library passes it on: none or less is
// the default break, else whole tenths of a second rounded up.
int VirtualPort::send_break(int /*fd*/, int duration) {
  InsideLibrary library;
  std::lock_guard lock(mutex_);
  if (lines_.unplugged()) return fail(EIO);
  const std::int64_t ns =
      duration <= 0 ? default_break_ns : std::int64_t{(duration + 99) / 100} * 100'000'000;
  const int error = lines_.pulse_break(ns);
  return error == 0 ? 0 : fail(error);
}

// No byte ever arrives; a hung-up port reads as at its end.
ssize_t VirtualPort::read(int fd, void* buffer, std::size_t count) {
  if (unplugged()) return 0;
  return VPORT_NEXT(read)(fd, buffer, count);
}

ssize_t VirtualPort::write(std::size_t count) {
  if (unplugged()) return fail(EIO);
  return static_cast<ssize_t>(count);
}

}  // namespace mova::vport
