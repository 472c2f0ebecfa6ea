// A serial port in a test: records every system call the serial backend
// makes, keeps the state of the lines, and plays the chip's side of the data
// line. With `files` set, the file-level calls (open, close, fstat, termios,
// flock, TIOCEXCL, TIOCNXCL) go to the real system on a pseudo-terminal and
// only the modem-control and break requests are faked.
#pragma once

#include <sys/ioctl.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "port/tty_syscalls.h"

namespace mova::test {

class FakeTty : public TtySyscalls {
 public:
  FakeTty();

  int open(const char* path, int flags, int& fd) override;
  int close(int fd) override;
  int fstat(int fd, struct stat& status) override;
  int tcgetattr(int fd, termios& settings) override;
  int tcsetattr(int fd, const termios& settings) override;
  int flock(int fd, int operation) override;
  int ioctl_none(int fd, unsigned long request) override;
  int ioctl_bits(int fd, unsigned long request, int& bits) override;
  std::int64_t monotonic_ns() override { return clock_ns; }

  // The calls since the last clear, one entry each: "TIOCMBIS DTR|RTS", "TIOCSBRK", ...
  std::vector<std::string> log;
  // Called after each logged call with its entry.
  std::function<void(const std::string& entry)> on_call;

  TtySyscalls* files = nullptr;

  // The device's state.
  int modem = TIOCM_DTR | TIOCM_RTS;  // raised by the open, as a real port does
  bool break_on = false;
  termios settings{};
  bool locked = false;
  bool exclusive = false;
  int open_fds = 0;
  bool has_modem_control = true;
  struct stat status {};
  // Clock and data changes made while break (Vpp) was off.
  int changes_without_break = 0;

  // The chip's DATA pin, one bit per sample taken while DTR is high. The
  // circuit's data output pulls the line low while DTR is low, so CTS is off
  // then and no bit is used.
  std::deque<bool> chip_bits;
  void play_word(std::uint16_t word);

  // Fails the given occurrence (1 = next) of the call named like its log
  // entry's first word ("open", "TIOCMBIS", ...).
  void fail(const std::string& call, int error = EIO, int occurrence = 1);

  // Each modem-control and break request takes this long on the fake clock,
  // and the one numbered stall_request (1 = the next) stall_ns more, as when
  // the process is scheduled out during it.
  std::int64_t request_ns = 0;
  int stall_request = 0;
  std::int64_t stall_ns = 0;
  std::int64_t clock_ns = 0;

 private:
  int record(const std::string& entry);
  void pass_request_time();

  std::string fail_call_;
  int fail_error_ = 0;
  int fail_countdown_ = 0;
};

// "DTR|RTS" and so on, for log entries and messages.
std::string modem_bit_names(int bits);

}  // namespace mova::test
