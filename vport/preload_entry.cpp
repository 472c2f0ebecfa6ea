// The C library calls the preloaded library stands in front of. Each one
// hands a call on the virtual port, or on the virtual clock, to the port;
// every other call goes on to the C library unchanged.
//
// glibc's own termios functions (tcgetattr, tcsetattr, tcsendbreak, isatty)
// and stdio's fopen reach the kernel without going through the symbols a
// program sees, so they are stood in front of by name too.
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <pthread.h>
#include <sched.h>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "vport/next_libc.h"
#include "vport/real_ports.h"
#include "vport/virtual_clock.h"
#include "vport/virtual_port.h"

// The fortified and the old stat entry points, which the headers declare
// only under some settings.
extern "C" {
// Under _FORTIFY_SOURCE, glibc's headers turn an open() whose flags are not known at compile time
// and that passes no mode into a call of these, so a hook on open() alone would miss it.
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dirfd, const char* path, int flags);
int __openat64_2(int dirfd, const char* path, int flags);
// Programs built against an older glibc reach stat() and lstat() through these names. The version
// tells the C library which layout of the struct the caller uses, so it is handed on as it came.
int __xstat(int version, const char* path, struct stat* status);
int __lxstat(int version, const char* path, struct stat* status);
int __xstat64(int version, const char* path, struct stat64* status);
int __lxstat64(int version, const char* path, struct stat64* status);
}

// C linkage keeps the names unmangled, so that the dynamic linker binds the program's calls to
// them. Default visibility keeps them exported even when the library is built with hidden symbols.
#define VPORT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using mova::vport::from_ns;
using mova::vport::inside_library;
using mova::vport::InsideLibrary;
using mova::vport::to_ns;
using mova::vport::VirtualClock;
using mova::vport::VirtualPort;

// Null means either that this process has no virtual port or that the path is not the port's.
// Callers treat both alike and let the call go on.
VirtualPort* port_for_path(const char* path) {
  VirtualPort* port = VirtualPort::get();
  return port != nullptr && port->is_port_path(path) ? port : nullptr;
}

// The same test by descriptor. It can only recognise descriptors the port was told of, which is
// why the hooks that make or close descriptors below report to the port.
VirtualPort* port_for_fd(int fd) {
  VirtualPort* port = VirtualPort::get();
  return port != nullptr && port->is_port_fd(fd) ? port : nullptr;
}

// The virtual clock when the command runs on it and the call is the
// command's own, else null.
VirtualClock* virtual_clock() {
  // This test comes before the port is looked up, so a call the library makes for itself gets null
  // here and reads or sleeps on the real clock.
  if (inside_library()) return nullptr;
  VirtualPort* port = VirtualPort::get();
  return port != nullptr ? port->clock() : nullptr;
}

mode_t mode_argument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// An absolute path names the port whatever the directory descriptor.
VirtualPort* port_for_path_at(const char* path) {
  return path != nullptr && path[0] == '/' ? port_for_path(path) : nullptr;
}

// The range the kernel accepts for a sleep or a timeout: nanoseconds from 0 to 999,999,999, and no
// negative seconds. The hooks that answer on the virtual clock must refuse the rest themselves, as
// the C library never sees those calls.
bool valid(const timespec& time) {
  return time.tv_sec >= 0 && time.tv_nsec >= 0 && time.tv_nsec < 1'000'000'000;
}

// Turns an fopen() mode into open() flags, or -1 when the first letter is not r, w or a. For
// example "w+e" starts as O_WRONLY | O_CREAT | O_TRUNC, the plus swaps the access mode for O_RDWR,
// and the e adds O_CLOEXEC.
int opened_file_flags(const char* mode) {
  int flags = 0;
  switch (mode[0]) {
    case 'r':
      flags = O_RDONLY;
      break;
    case 'w':
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = O_WRONLY | O_CREAT | O_APPEND;
      break;
    default:
      return -1;
  }
  // A comma starts glibc's ",ccs=" charset suffix, whose letters must not be taken for flags.
  // Letters without a meaning here, such as b, are passed over.
  for (const char* c = mode + 1; *c != '\0' && *c != ','; ++c) {
    // The access mode is a small field and not a set of single bits, so it is cleared before
    // O_RDWR goes in.
    if (*c == '+') flags = (flags & ~O_ACCMODE) | O_RDWR;
    if (*c == 'e') flags |= O_CLOEXEC;
    if (*c == 'x') flags |= O_EXCL;
  }
  return flags;
}

// Does what fopen() would do, but opens through the port and then wraps the descriptor in a
// stream. Both fopen hooks come here, as stdio's own open would bypass the port.
FILE* open_port_file(VirtualPort& port, const char* mode) {
  const int flags = opened_file_flags(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  // 0666 is the mode fopen() itself uses for a file it creates.
  const int fd = port.open(flags, 0666);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, mode);
  // Without a stream the caller has no way to close the descriptor, so it is given back to the
  // port here. The close may change errno, so the error of fdopen() is kept across it.
  if (file == nullptr) {
    const int error = errno;
    port.close(fd);
    errno = error;
  }
  return file;
}

// A path the command's own open must not reach: a real serial or parallel
// port. The library's own opens (the chip, the trace) are never of one.
VirtualPort* refusing_port(const char* path) {
  if (inside_library()) return nullptr;
  VirtualPort* port = VirtualPort::get();
  return port != nullptr && mova::vport::names_real_port(path) ? port : nullptr;
}

// open() and its kin: the port's path opens the port, a real port is
// refused, any other goes on.
template <typename Next>
int opened(VirtualPort* port, const char* path, int flags, mode_t mode, Next next) {
  // The port's own path is tested first, so a port that bears the name of a real one, such as
  // /dev/ttyUSB0, is opened and not refused. The C library's open runs only when next is called,
  // after both tests have let the path through.
  if (port != nullptr) return port->open(flags, mode);
  if (VirtualPort* refusing = refusing_port(path)) return refusing->refuse_real_port(path);
  return next();
}

// fcntl() and fcntl64(): F_DUPFD makes one more descriptor of the port.
template <typename Next>
int fcntl_call(int fd, int command, void* argument, Next next) {
  // The real call goes first, since its result is the number of the new descriptor. A failed call
  // made none, and other commands return values that are not descriptors, so neither is reported
  // to the port.
  const int result = next(fd, command, argument);
  if (result >= 0 && (command == F_DUPFD || command == F_DUPFD_CLOEXEC)) {
    if (VirtualPort* port = port_for_fd(fd)) port->duplicated(fd, result);
  }
  return result;
}

__attribute__((constructor)) void attach_at_load() {
  // Before the program runs, so that closing the inherited descriptor of the
  // shared state cannot lose it.
  VirtualPort::get();
}

// Runs on a normal exit or when the library is unloaded. A process ended by _exit() or by a signal
// runs no destructors and does not come through here.
__attribute__((destructor)) void detach_at_exit() {
  if (VirtualPort* port = VirtualPort::get()) port->end_process();
}

}  // namespace

// ---- opening and closing ----

VPORT_EXPORT int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return opened(port_for_path(path), path, flags, mode,
                [&] { return VPORT_NEXT(open)(path, flags, mode); });
}

VPORT_EXPORT int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return opened(port_for_path(path), path, flags, mode,
                [&] { return VPORT_NEXT(open64)(path, flags, mode); });
}

VPORT_EXPORT int openat(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return opened(port_for_path_at(path), path, flags, mode,
                [&] { return VPORT_NEXT(openat)(dirfd, path, flags, mode); });
}

VPORT_EXPORT int openat64(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return opened(port_for_path_at(path), path, flags, mode,
                [&] { return VPORT_NEXT(openat64)(dirfd, path, flags, mode); });
}

VPORT_EXPORT int __open_2(const char* path, int flags) {
  // This form has no mode argument, so 0 stands in for it. The same holds for the three fortified
  // forms that follow.
  return opened(port_for_path(path), path, flags, 0,
                [&] { return VPORT_NEXT(__open_2)(path, flags); });
}

VPORT_EXPORT int __open64_2(const char* path, int flags) {
  return opened(port_for_path(path), path, flags, 0,
                [&] { return VPORT_NEXT(__open64_2)(path, flags); });
}

VPORT_EXPORT int __openat_2(int dirfd, const char* path, int flags) {
  return opened(port_for_path_at(path), path, flags, 0,
                [&] { return VPORT_NEXT(__openat_2)(dirfd, path, flags); });
}

VPORT_EXPORT int __openat64_2(int dirfd, const char* path, int flags) {
  return opened(port_for_path_at(path), path, flags, 0,
                [&] { return VPORT_NEXT(__openat64_2)(dirfd, path, flags); });
}

VPORT_EXPORT int creat(const char* path, mode_t mode) {
  // creat() is defined as open() with exactly these flags. They are spelled out for the port,
  // while any other path still goes to the C library's creat().
  return opened(port_for_path(path), path, O_WRONLY | O_CREAT | O_TRUNC, mode,
                [&] { return VPORT_NEXT(creat)(path, mode); });
}

VPORT_EXPORT int creat64(const char* path, mode_t mode) {
  return opened(port_for_path(path), path, O_WRONLY | O_CREAT | O_TRUNC, mode,
                [&] { return VPORT_NEXT(creat64)(path, mode); });
}

VPORT_EXPORT FILE* fopen(const char* path, const char* mode) {
  if (VirtualPort* port = port_for_path(path)) return open_port_file(*port, mode);
  if (VirtualPort* refusing = refusing_port(path)) {
    // The result is dropped because fopen() reports failure with a null stream and not with -1.
    refusing->refuse_real_port(path);
    return nullptr;
  }
  return VPORT_NEXT(fopen)(path, mode);
}

VPORT_EXPORT FILE* fopen64(const char* path, const char* mode) {
  if (VirtualPort* port = port_for_path(path)) return open_port_file(*port, mode);
  if (VirtualPort* refusing = refusing_port(path)) {
    refusing->refuse_real_port(path);
    return nullptr;
  }
  return VPORT_NEXT(fopen64)(path, mode);
}

// Stdio closes the descriptor inside the C library, where the close() hook does not see it. The
// port therefore only forgets the descriptor here, and the C library's fclose() then flushes the
// stream and closes it. The order matters, since fileno() may not be used on a closed stream.
VPORT_EXPORT int fclose(FILE* file) {
  if (file != nullptr) {
    if (VirtualPort* port = port_for_fd(::fileno(file))) port->forget(::fileno(file));
  }
  return VPORT_NEXT(fclose)(file);
}

VPORT_EXPORT int close(int fd) {
  // The port answers for the whole close, so the C library's close() is not called here as well; a
  // second close could hit a number already reused by another thread.
  if (VirtualPort* port = port_for_fd(fd)) return port->close(fd);
  return VPORT_NEXT(close)(fd);
}

VPORT_EXPORT int dup(int fd) {
  // The copy is made first because the port has to learn its number. Without the report, calls on
  // the copy would not be recognised as calls on the port.
  const int copy = VPORT_NEXT(dup)(fd);
  if (copy >= 0) {
    if (VirtualPort* port = port_for_fd(fd)) port->duplicated(fd, copy);
  }
  return copy;
}

// The target descriptor is closed first when it is another one, which for
// the port may be its last close.
VPORT_EXPORT int dup2(int fd, int target) {
  // F_GETFD only asks whether fd is open. If it is not, dup2() fails and leaves target open, so
  // the port must not forget it. The kernel closes target inside dup2() itself, so no close() hook
  // will report it later.
  if (fd != target && VPORT_NEXT(fcntl)(fd, F_GETFD) != -1) {
    if (VirtualPort* port = port_for_fd(target)) port->forget(target);
  }
  const int copy = VPORT_NEXT(dup2)(fd, target);
  // When both numbers are equal dup2() succeeds and changes nothing, so there is no new descriptor
  // to report.
  if (copy >= 0 && fd != target) {
    if (VirtualPort* port = port_for_fd(fd)) port->duplicated(fd, copy);
  }
  return copy;
}

VPORT_EXPORT int dup3(int fd, int target, int flags) {
  if (fd != target && VPORT_NEXT(fcntl)(fd, F_GETFD) != -1) {
    if (VirtualPort* port = port_for_fd(target)) port->forget(target);
  }
  const int copy = VPORT_NEXT(dup3)(fd, target, flags);
  // Unlike dup2(), dup3() fails with EINVAL when both numbers are equal, so a result of 0 or more
  // already means a new descriptor.
  if (copy >= 0) {
    if (VirtualPort* port = port_for_fd(fd)) port->duplicated(fd, copy);
  }
  return copy;
}

VPORT_EXPORT int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  // The optional argument is carried as a pointer whatever the command takes, and is passed on in
  // the same form.
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return fcntl_call(fd, command, argument, VPORT_NEXT(fcntl));
}

VPORT_EXPORT int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return fcntl_call(fd, command, argument, VPORT_NEXT(fcntl64));
}

// ---- the tty ----

VPORT_EXPORT int ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  // The port gets every request on its descriptors, whether or not it knows the request. The
  // argument is passed on unread, as its meaning depends on the request.
  if (VirtualPort* port = port_for_fd(fd)) return port->ioctl(fd, request, argument);
  return VPORT_NEXT(ioctl)(fd, request, argument);
}

VPORT_EXPORT int tcgetattr(int fd, struct termios* settings) {
  if (VirtualPort* port = port_for_fd(fd)) return port->tcgetattr(fd, settings);
  return VPORT_NEXT(tcgetattr)(fd, settings);
}

VPORT_EXPORT int tcsetattr(int fd, int when, const struct termios* settings) {
  if (VirtualPort* port = port_for_fd(fd)) return port->tcsetattr(fd, when, settings);
  return VPORT_NEXT(tcsetattr)(fd, when, settings);
}

VPORT_EXPORT int tcsendbreak(int fd, int duration) {
  if (VirtualPort* port = port_for_fd(fd)) return port->send_break(fd, duration);
  return VPORT_NEXT(tcsendbreak)(fd, duration);
}

VPORT_EXPORT int tcdrain(int fd) {
  if (VirtualPort* port = port_for_fd(fd); port != nullptr && port->unplugged()) {
    errno = EIO;
    return -1;
  }
  return VPORT_NEXT(tcdrain)(fd);
}

VPORT_EXPORT int tcflush(int fd, int queue) {
  if (VirtualPort* port = port_for_fd(fd); port != nullptr && port->unplugged()) {
    errno = EIO;
    return -1;
  }
  return VPORT_NEXT(tcflush)(fd, queue);
}

VPORT_EXPORT int tcflow(int fd, int action) {
  if (VirtualPort* port = port_for_fd(fd); port != nullptr && port->unplugged()) {
    errno = EIO;
    return -1;
  }
  return VPORT_NEXT(tcflow)(fd, action);
}

VPORT_EXPORT int isatty(int fd) {
  if (VirtualPort* port = port_for_fd(fd); port != nullptr && port->unplugged()) {
    errno = EIO;
    // isatty() says no with 0, not with -1, and leaves the reason in errno.
    return 0;
  }
  return VPORT_NEXT(isatty)(fd);
}

VPORT_EXPORT ssize_t read(int fd, void* buffer, size_t count) {
  if (VirtualPort* port = port_for_fd(fd)) return port->read(fd, buffer, count);
  return VPORT_NEXT(read)(fd, buffer, count);
}

VPORT_EXPORT ssize_t write(int fd, const void* buffer, size_t count) {
  // The port is told only how many bytes were written; the buffer is not handed over.
  if (VirtualPort* port = port_for_fd(fd)) return port->write(count);
  return VPORT_NEXT(write)(fd, buffer, count);
}

VPORT_EXPORT ssize_t writev(int fd, const struct iovec* vectors, int count) {
  if (VirtualPort* port = port_for_fd(fd)) {
    // As with write(), only the length counts, so the pieces are added up and given to the port as
    // one write: lengths 4, 0 and 6 become a single write of 10 bytes.
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) total += vectors[i].iov_len;
    return port->write(total);
  }
  return VPORT_NEXT(writev)(fd, vectors, count);
}

// ---- the port's path in file queries: the device that stands in for it ----

namespace {

// The path to ask about instead, or null when the pulled adapter took it.
const char* queried(VirtualPort& port) {
  if (port.unplugged()) {
    errno = ENOENT;
    return nullptr;
  }
  return port.device();
}

}  // namespace

// Meant as the first statement of a hook: on the port's path it returns from that hook, with the C
// library's answer about the device or with -1 and the errno set by queried(). On other paths it
// falls through to the line after it. The name device in the arguments is the variable declared
// inside the macro, so a hook passes it where path would stand.
#define VPORT_PATH_QUERY(path, call, ...)                          \
  if (VirtualPort* port = port_for_path(path)) {                   \
    const char* device = queried(*port);                           \
    return device != nullptr ? VPORT_NEXT(call)(__VA_ARGS__) : -1; \
  }

VPORT_EXPORT int stat(const char* path, struct stat* status) {
  VPORT_PATH_QUERY(path, stat, device, status)
  return VPORT_NEXT(stat)(path, status);
}

VPORT_EXPORT int lstat(const char* path, struct stat* status) {
  VPORT_PATH_QUERY(path, lstat, device, status)
  return VPORT_NEXT(lstat)(path, status);
}

VPORT_EXPORT int stat64(const char* path, struct stat64* status) {
  VPORT_PATH_QUERY(path, stat64, device, status)
  return VPORT_NEXT(stat64)(path, status);
}

VPORT_EXPORT int lstat64(const char* path, struct stat64* status) {
  VPORT_PATH_QUERY(path, lstat64, device, status)
  return VPORT_NEXT(lstat64)(path, status);
}

VPORT_EXPORT int __xstat(int version, const char* path, struct stat* status) {
  // The version goes on before the device, in the order __xstat() takes its arguments.
  VPORT_PATH_QUERY(path, __xstat, version, device, status)
  return VPORT_NEXT(__xstat)(version, path, status);
}

VPORT_EXPORT int __lxstat(int version, const char* path, struct stat* status) {
  VPORT_PATH_QUERY(path, __lxstat, version, device, status)
  return VPORT_NEXT(__lxstat)(version, path, status);
}

VPORT_EXPORT int __xstat64(int version, const char* path, struct stat64* status) {
  VPORT_PATH_QUERY(path, __xstat64, version, device, status)
  return VPORT_NEXT(__xstat64)(version, path, status);
}

VPORT_EXPORT int __lxstat64(int version, const char* path, struct stat64* status) {
  VPORT_PATH_QUERY(path, __lxstat64, version, device, status)
  return VPORT_NEXT(__lxstat64)(version, path, status);
}

VPORT_EXPORT int fstatat(int dirfd, const char* path, struct stat* status, int flags) {
  // A relative path is not compared with the port's. An empty path, used with AT_EMPTY_PATH to ask
  // about dirfd itself, also fails this test and goes on unchanged.
  if (path[0] == '/') {
    VPORT_PATH_QUERY(path, fstatat, dirfd, device, status, flags)
  }
  return VPORT_NEXT(fstatat)(dirfd, path, status, flags);
}

VPORT_EXPORT int fstatat64(int dirfd, const char* path, struct stat64* status, int flags) {
  if (path[0] == '/') {
    VPORT_PATH_QUERY(path, fstatat64, dirfd, device, status, flags)
  }
  return VPORT_NEXT(fstatat64)(dirfd, path, status, flags);
}

VPORT_EXPORT int statx(int dirfd, const char* path, int flags, unsigned mask,
                       struct statx* status) {
  if (path[0] == '/') {
    VPORT_PATH_QUERY(path, statx, dirfd, device, flags, mask, status)
  }
  return VPORT_NEXT(statx)(dirfd, path, flags, mask, status);
}

VPORT_EXPORT int access(const char* path, int mode) {
  VPORT_PATH_QUERY(path, access, device, mode)
  return VPORT_NEXT(access)(path, mode);
}

VPORT_EXPORT int faccessat(int dirfd, const char* path, int mode, int flags) {
  if (path[0] == '/') {
    VPORT_PATH_QUERY(path, faccessat, dirfd, device, mode, flags)
  }
  return VPORT_NEXT(faccessat)(dirfd, path, mode, flags);
}

// ---- what a bench keeps from the machine ----

namespace {

// SCHED_RESET_ON_FORK is a flag that may be or-ed into the policy, so it is masked off first:
// SCHED_FIFO | SCHED_RESET_ON_FORK still counts as SCHED_FIFO. Other policies, such as
// SCHED_OTHER, are not real-time here.
bool real_time(int policy) {
  return (policy & ~SCHED_RESET_ON_FORK) == SCHED_FIFO ||
         (policy & ~SCHED_RESET_ON_FORK) == SCHED_RR;
}

}  // namespace

VPORT_EXPORT int iopl(int level) {
  // With a port in the process the command's request never reaches the kernel, whatever level it
  // asks for. Calls made by the library itself go on.
  if (VirtualPort* port = VirtualPort::get(); port != nullptr && !inside_library()) {
    return port->refuse_port_access("iopl");
  }
  return VPORT_NEXT(iopl)(level);
}

VPORT_EXPORT int ioperm(unsigned long from, unsigned long count, int on) {
  if (VirtualPort* port = VirtualPort::get(); port != nullptr && !inside_library()) {
    return port->refuse_port_access("ioperm");
  }
  return VPORT_NEXT(ioperm)(from, count, on);
}

VPORT_EXPORT int sched_setscheduler(pid_t pid, int policy, const struct sched_param* param) {
  // Only a real-time policy is answered by the port. A return to an ordinary policy goes on to the
  // C library.
  if (VirtualPort* port = VirtualPort::get(); port != nullptr && real_time(policy)) {
    return port->answer_scheduling("sched_setscheduler");
  }
  return VPORT_NEXT(sched_setscheduler)(pid, policy, param);
}

// A priority within a policy matters only under a real-time one.
VPORT_EXPORT int sched_setparam(pid_t pid, const struct sched_param* param) {
  if (VirtualPort* port = VirtualPort::get();
      port != nullptr && param != nullptr && param->sched_priority > 0) {
    return port->answer_scheduling("sched_setparam");
  }
  return VPORT_NEXT(sched_setparam)(pid, param);
}

VPORT_EXPORT int pthread_setschedparam(pthread_t thread, int policy,
                                       const struct sched_param* param) {
  if (VirtualPort* port = VirtualPort::get(); port != nullptr && real_time(policy)) {
    // This function returns an error number and does not use errno, so the port's answer is not
    // passed on and the caller is told of success.
    port->answer_scheduling("pthread_setschedparam");
    return 0;
  }
  return VPORT_NEXT(pthread_setschedparam)(thread, policy, param);
}

// A negative nice value is a higher priority than a user may take.
VPORT_EXPORT int setpriority(__priority_which_t which, id_t who, int priority) {
  if (VirtualPort* port = VirtualPort::get(); port != nullptr && priority < 0) {
    return port->answer_scheduling("setpriority");
  }
  return VPORT_NEXT(setpriority)(which, who, priority);
}

VPORT_EXPORT int nice(int increment) {
  // Only a negative increment asks for more priority; zero, often used to read the present value,
  // goes on. Since nice() returns the new nice value, the 0 below reads as a nice value of 0.
  if (VirtualPort* port = VirtualPort::get(); port != nullptr && increment < 0) {
    port->answer_scheduling("nice");
    return 0;
  }
  return VPORT_NEXT(nice)(increment);
}

// ---- the clock ----

VPORT_EXPORT int clock_gettime(clockid_t id, struct timespec* time) {
  VirtualClock* clock = virtual_clock();
  // Clocks the virtual one does not cover are read from the C library even in a virtual run.
  if (clock == nullptr || !VirtualClock::covers(id)) {
    return VPORT_NEXT(clock_gettime)(id, time);
  }
  *time = clock->read(id);
  return 0;
}

VPORT_EXPORT int gettimeofday(struct timeval* time, void* zone) {
  VirtualClock* clock = virtual_clock();
  if (clock == nullptr) {
    return VPORT_NEXT(gettimeofday)(time, zone);
  }
  const timespec now = clock->read(CLOCK_REALTIME);
  time->tv_sec = now.tv_sec;
  // The division cuts off and does not round: 123,456,789 ns becomes 123,456 us. So the result
  // stays below 1,000,000 and is never ahead of the clock.
  time->tv_usec = now.tv_nsec / 1000;
  return 0;
}

VPORT_EXPORT time_t time(time_t* result) {
  VirtualClock* clock = virtual_clock();
  if (clock == nullptr) return VPORT_NEXT(time)(result);
  const time_t now = clock->read(CLOCK_REALTIME).tv_sec;
  if (result != nullptr) *result = now;
  return now;
}

VPORT_EXPORT int timespec_get(struct timespec* time, int base) {
  VirtualClock* clock = virtual_clock();
  // TIME_UTC is the base answered here. Success is reported by returning the base itself, which is
  // not 0.
  if (clock == nullptr || base != TIME_UTC) return VPORT_NEXT(timespec_get)(time, base);
  *time = clock->read(CLOCK_REALTIME);
  return base;
}

VPORT_EXPORT int nanosleep(const struct timespec* request, struct timespec* remaining) {
  VirtualClock* clock = virtual_clock();
  if (clock == nullptr) return VPORT_NEXT(nanosleep)(request, remaining);
  if (request == nullptr || !valid(*request)) {
    errno = EINVAL;
    return -1;
  }
  // The sleep always runs its full length on this path, so there is no rest to report and
  // remaining is left as it was.
  clock->sleep_for(to_ns(*request));
  return 0;
}

VPORT_EXPORT int clock_nanosleep(clockid_t id, int flags, const struct timespec* request,
                                 struct timespec* remaining) {
  VirtualClock* clock = virtual_clock();
  if (clock == nullptr || !VirtualClock::covers(id)) {
    return VPORT_NEXT(clock_nanosleep)(id, flags, request, remaining);
  }
  // clock_nanosleep() returns its error number directly and leaves errno alone, unlike nanosleep()
  // above.
  if (request == nullptr || !valid(*request)) return EINVAL;
  // With TIMER_ABSTIME the request is a point in time on clock id, so the id goes along; a
  // relative sleep needs only its length.
  if ((flags & TIMER_ABSTIME) != 0) {
    clock->sleep_until(id, *request);
  } else {
    clock->sleep_for(to_ns(*request));
  }
  return 0;
}

VPORT_EXPORT int usleep(useconds_t microseconds) {
  VirtualClock* clock = virtual_clock();
  if (clock == nullptr) return VPORT_NEXT(usleep)(microseconds);
  // Widened to 64 bits before the multiplication: 5,000,000 us are 5,000,000,000 ns, more than 32
  // bits hold. sleep() below does the same.
  clock->sleep_for(std::int64_t{microseconds} * 1000);
  return 0;
}

VPORT_EXPORT unsigned sleep(unsigned seconds) {
  VirtualClock* clock = virtual_clock();
  if (clock == nullptr) return VPORT_NEXT(sleep)(seconds);
  clock->sleep_for(std::int64_t{seconds} * 1'000'000'000);
  return 0;
}

// A wait for descriptors with a timeout looks once without waiting; when
// nothing is ready the timeout passes on the virtual clock at once.
VPORT_EXPORT int select(int count, fd_set* reading, fd_set* writing, fd_set* failing,
                        struct timeval* timeout) {
  VirtualClock* clock = virtual_clock();
  // A null timeout means to wait without limit. There is no span to pass on the virtual clock, so
  // the real call does the waiting.
  if (clock == nullptr || timeout == nullptr) {
    return VPORT_NEXT(select)(count, reading, writing, failing, timeout);
  }
  if (timeout->tv_sec < 0 || timeout->tv_usec < 0 || timeout->tv_usec >= 1'000'000) {
    errno = EINVAL;
    return -1;
  }
  timeval now{0, 0};
  // The real select() gets its own zero timeout, so the caller's stays intact for the sum below.
  // With nothing ready it has already cleared the descriptor sets, as a timeout should.
  const int ready = VPORT_NEXT(select)(count, reading, writing, failing, &now);
  // Covers a failure too: -1 is returned with its errno, and no virtual time passes.
  if (ready != 0) return ready;
  // A timeout of 1 s and 500,000 us gives 1,500,000 us, then 1,500,000,000 ns. Afterwards the
  // timeout is set to zero, as Linux leaves the unslept time there.
  clock->sleep_for((std::int64_t{timeout->tv_sec} * 1'000'000 + timeout->tv_usec) * 1000);
  *timeout = {0, 0};
  return 0;
}

VPORT_EXPORT int pselect(int count, fd_set* reading, fd_set* writing, fd_set* failing,
                         const struct timespec* timeout, const sigset_t* mask) {
  VirtualClock* clock = virtual_clock();
  if (clock == nullptr || timeout == nullptr) {
    return VPORT_NEXT(pselect)(count, reading, writing, failing, timeout, mask);
  }
  if (!valid(*timeout)) {
    errno = EINVAL;
    return -1;
  }
  const timespec now{0, 0};
  // The mask still goes to the real call, so it applies during the look. The caller's timeout is
  // const and, unlike that of select(), is not changed.
  const int ready = VPORT_NEXT(pselect)(count, reading, writing, failing, &now, mask);
  if (ready != 0) return ready;
  clock->sleep_for(to_ns(*timeout));
  return 0;
}

VPORT_EXPORT int poll(struct pollfd* fds, nfds_t count, int timeout_ms) {
  VirtualClock* clock = virtual_clock();
  // A negative timeout waits without limit and goes to the real poll(). A timeout of 250 ms with
  // nothing ready passes as 250,000,000 ns.
  if (clock == nullptr || timeout_ms < 0) return VPORT_NEXT(poll)(fds, count, timeout_ms);
  const int ready = VPORT_NEXT(poll)(fds, count, 0);
  if (ready != 0) return ready;
  clock->sleep_for(std::int64_t{timeout_ms} * 1'000'000);
  return 0;
}

VPORT_EXPORT int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout,
                       const sigset_t* mask) {
  VirtualClock* clock = virtual_clock();
  if (clock == nullptr || timeout == nullptr) {
    return VPORT_NEXT(ppoll)(fds, count, timeout, mask);
  }
  if (!valid(*timeout)) {
    errno = EINVAL;
    return -1;
  }
  const timespec now{0, 0};
  // The same steps as pselect(): one look with the mask in place, then the whole timeout on the
  // virtual clock if nothing was ready.
  const int ready = VPORT_NEXT(ppoll)(fds, count, &now, mask);
  if (ready != 0) return ready;
  clock->sleep_for(to_ns(*timeout));
  return 0;
}
