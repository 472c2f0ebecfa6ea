// The system calls of the serial backend, behind one small interface so that
// tests can put a recording fake in place of the device.
#pragma once

#include <sys/stat.h>
#include <termios.h>

#include <cstdint>

namespace mova {

// Every call returns 0 when it succeeded, or the errno value of its failure.
class TtySyscalls {
 public:
  virtual ~TtySyscalls() = default;
  virtual int open(const char* path, int flags, int& fd) = 0;
  virtual int close(int fd) = 0;
  virtual int fstat(int fd, struct stat& status) = 0;
  virtual int tcgetattr(int fd, termios& settings) = 0;
  // Takes effect at once (TCSANOW): nothing is ever sent, so nothing drains.
  virtual int tcsetattr(int fd, const termios& settings) = 0;
  virtual int flock(int fd, int operation) = 0;
  // The requests without an argument: TIOCEXCL, TIOCNXCL, TIOCSBRK, TIOCCBRK.
  virtual int ioctl_none(int fd, unsigned long request) = 0;
  // The modem-control requests: TIOCMGET, TIOCMBIS, TIOCMBIC, TIOCMSET.
  virtual int ioctl_bits(int fd, unsigned long request, int& bits) = 0;
  virtual std::int64_t monotonic_ns() = 0;
};

// The real calls of this process.
TtySyscalls& system_tty_calls();

}  // namespace mova
