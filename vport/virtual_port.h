// The virtual serial port as one process of the command sees it: which
// descriptors are the port, the exclusive-use rules, and each call a caller
// makes on it, answered as a serial tty driver answers.
//
// The descriptors are those of a pseudo-terminal that mova-vport holds, so
// that termios, isatty, flock, poll and fstat are a real tty's; what a
// pseudo-terminal cannot do (modem lines, breaks, hanging up, exclusive use
// that ends with the last close) is done here.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>
#include <termios.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>

#include "vport/port_lines.h"
#include "vport/shared_state.h"
#include "vport/virtual_clock.h"

namespace mova::vport {

class VirtualPort {
 public:
  // This process's port, or null when it does not run under mova-vport.
  static VirtualPort* get();

  explicit VirtualPort(SharedState& state);

  bool is_port_path(const char* path) const;
  bool is_port_fd(int fd) const;
  // The virtual clock, or null on the wall clock.
  VirtualClock* clock() { return clock_ptr_; }
  // The file that stands in for the port in path queries (stat, access).
  const char* device() const;
  bool unplugged() const { return lines_.unplugged(); }

  // Each returns what the C library call would, with errno set on failure.
  int open(int flags, mode_t mode);
  // A real serial or parallel port is never opened: EACCES, and a note.
  int refuse_real_port(const char* path);
  // iopl, ioperm: EPERM; real-time scheduling: done without the kernel.
  // Each kind told once on stderr.
  int refuse_port_access(const char* call);
  int answer_scheduling(const char* call);
  int close(int fd);
  // The descriptor is about to be replaced (dup2 over it): closed for the port.
  void forget(int fd);
  void duplicated(int fd, int copy);
  int ioctl(int fd, unsigned long request, void* argument);
  int tcgetattr(int fd, termios* settings);
  int tcsetattr(int fd, int when, const termios* settings);
  int send_break(int fd, int duration);
  ssize_t read(int fd, void* buffer, std::size_t count);
  // Data bytes are taken and dropped: the circuit does not use TxD's data.
  ssize_t write(std::size_t count);
  // The process ends: whatever is still open closes, as the kernel closes it.
  void end_process();

 private:
  void release(int fd);
  // Descriptors of the port that this process had before its exec.
  void adopt_inherited();
  void tell_once(std::atomic<bool>& told, const std::string& line);
  void mark(int fd, bool port);
  void speed_check(int fd);
  bool exclusive_refused();
  // on: this process holds the port now; counted: its open time counts even
  // if it is killed before its last close.
  void hold(bool on, bool counted);

  SharedState& state_;
  VirtualClock clock_;
  VirtualClock* clock_ptr_;
  std::recursive_mutex mutex_;
  PortLines lines_;
  std::set<int> fds_;
  pid_t owner_ = 0;  // the process whose chip this is
  static constexpr int tracked_fds = 65536;
  std::array<std::atomic<std::uint64_t>, tracked_fds / 64> fd_bits_{};
  std::atomic<bool> port_access_told_{false};
  std::atomic<bool> scheduling_told_{false};
};

// True while this thread runs the library's own code: the calls it makes
// (the clock, files of the chip image) go straight to the C library.
bool inside_library();

class InsideLibrary {
 public:
  InsideLibrary();
  ~InsideLibrary();
  InsideLibrary(const InsideLibrary&) = delete;
  InsideLibrary& operator=(const InsideLibrary&) = delete;

 private:
  bool was_;
};

}  // namespace mova::vport
