#include "port/tty_syscalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "port/realtime_pacer.h"

namespace mova {

namespace {

int result(int value) { return value == -1 ? errno : 0; }

class SystemTtyCalls : public TtySyscalls {
 public:
  int open(const char* path, int flags, int& fd) override {
    fd = ::open(path, flags);
    return result(fd);
  }
  int close(int fd) override { return result(::close(fd)); }
  int fstat(int fd, struct stat& status) override { return result(::fstat(fd, &status)); }
  int tcgetattr(int fd, termios& settings) override { return result(::tcgetattr(fd, &settings)); }
  int tcsetattr(int fd, const termios& settings) override {
    return result(::tcsetattr(fd, TCSANOW, &settings));
  }
  int flock(int fd, int operation) override { return result(::flock(fd, operation)); }
  int ioctl_none(int fd, unsigned long request) override { return result(::ioctl(fd, request)); }
  int ioctl_bits(int fd, unsigned long request, int& bits) override {
    return result(::ioctl(fd, request, &bits));
  }
  std::int64_t monotonic_ns() override { return mova::monotonic_ns(); }
};

}  // namespace

TtySyscalls& system_tty_calls() {
  static SystemTtyCalls calls;
  return calls;
}

}  // namespace mova
