#include "port/tty_syscalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "port/monotonic_clock.h"

namespace mova {

namespace {

int result(int value) {
  return value == -1 ? errno : 0;
}

// The stop signals are caught without SA_RESTART, and their handler only
// notes them: a call they interrupt is made again, and the run stops at its
// next port access. close() is never repeated: the descriptor is gone even
// when it reports EINTR.
template <typename Call>
int retried(Call call) {
  int value;
  do {
    value = call();
  } while (value == -1 && errno == EINTR);
  return result(value);
}

class SystemTtyCalls : public TtySyscalls {
 public:
  int open(const char* path, int flags, int& fd) override {
    return retried([&] { return fd = ::open(path, flags); });
  }
  int close(int fd) override { return result(::close(fd)); }
  int fstat(int fd, struct stat& status) override { return result(::fstat(fd, &status)); }
  int tcgetattr(int fd, termios& settings) override { return result(::tcgetattr(fd, &settings)); }
  int tcsetattr(int fd, const termios& settings) override {
    return retried([&] { return ::tcsetattr(fd, TCSANOW, &settings); });
  }
  int flock(int fd, int operation) override {
    return retried([&] { return ::flock(fd, operation); });
  }
  int ioctl_none(int fd, unsigned long request) override {
    return retried([&] { return ::ioctl(fd, request); });
  }
  int ioctl_bits(int fd, unsigned long request, int& bits) override {
    return retried([&] { return ::ioctl(fd, request, &bits); });
  }
  std::int64_t monotonic_ns() override { return mova::monotonic_ns(); }
};

}  // namespace

TtySyscalls& system_tty_calls() {
  static SystemTtyCalls calls;
  return calls;
}

}  // namespace mova
