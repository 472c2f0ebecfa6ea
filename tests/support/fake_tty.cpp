/*
 * Answers serial-port system calls from in-memory state and logs them, or passes the file-level
 * ones on when files is set. A call goes through record, which may return an injected error; the
 * modelled lines and settings then stay as they were. Calls return 0 or an errno value.
 * Modem-control and break requests also advance the fake clock before they are logged, so a
 * failing request costs time too.
 */
#include "tests/support/fake_tty.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>

namespace mova::test {

namespace {

std::string open_flag_names(int flags) {
  std::string names = (flags & O_ACCMODE) == O_RDWR ? "RDWR" : "NOT-RDWR";
  if ((flags & O_NOCTTY) != 0) names += "|NOCTTY";
  if ((flags & O_NONBLOCK) != 0) names += "|NONBLOCK";
  if ((flags & O_CLOEXEC) != 0) names += "|CLOEXEC";
  return names;
}

std::string flock_names(int operation) {
  std::string names = (operation & LOCK_EX) != 0 ? "EX" : (operation & LOCK_UN) != 0 ? "UN" : "SH";
  if ((operation & LOCK_NB) != 0) names += "|NB";
  return names;
}

}  // namespace

// Names follow the table's order and bits outside it are dropped, so DTR and RTS together give
// DTR|RTS, and a value with no listed bit gives 0.
std::string modem_bit_names(int bits) {
  static const std::pair<int, const char*> names[] = {
      {TIOCM_DTR, "DTR"}, {TIOCM_RTS, "RTS"}, {TIOCM_CTS, "CTS"}, {0x4000, "OUT2"}};
  std::string text;
  for (const auto& [bit, name] : names) {
    if ((bits & bit) == 0) continue;
    if (!text.empty()) text += "|";
    text += name;
  }
  return text.empty() ? "0" : text;
}

FakeTty::FakeTty() {
  // cfmakeraw clears ICANON and ECHO, so they have to be set after it.
  cfmakeraw(&settings);
  settings.c_lflag |= ICANON | ECHO;  // a port left cooked by its last user
  settings.c_cflag |= CRTSCTS;
  cfsetispeed(&settings, B115200);
  cfsetospeed(&settings, B115200);
  status.st_mode = S_IFCHR | 0660;
  status.st_rdev = makedev(4, 64);
}

void FakeTty::play_word(std::uint16_t word) {
  // Lowest bit first, behind any bits still queued: 0x0001 queues one true, then 13 false.
  for (int bit = 0; bit < 14; ++bit) chip_bits.push_back(((word >> bit) & 1) != 0);
}

void FakeTty::fail(const std::string& call, int error, int occurrence) {
  fail_call_ = call;
  fail_error_ = error;
  fail_countdown_ = occurrence;
}

void FakeTty::pass_request_time() {
  clock_ns += request_ns;
  // With stall_request at 2, the first request leaves 1, and the second reaches 0 and takes
  // stall_ns extra; at 0 the stall is off.
  if (stall_request > 0 && --stall_request == 0) clock_ns += stall_ns;
}

int FakeTty::record(const std::string& entry) {
  log.push_back(entry);
  // The hook runs before the countdown, so it can arm a failure for this very call. Only the
  // entry's first word is compared: TIOCMBIS matches TIOCMBIS DTR.
  if (on_call) on_call(entry);
  if (fail_countdown_ > 0 && entry.substr(0, entry.find(' ')) == fail_call_) {
    if (--fail_countdown_ == 0) return fail_error_;
  }
  return 0;
}

int FakeTty::open(const char* path, int flags, int& fd) {
  if (const int e = record("open " + open_flag_names(flags))) return e;
  if (files != nullptr) {
    if (const int e = files->open(path, flags, fd)) return e;
  } else {
    fd = 7;
  }
  ++open_fds;
  return 0;
}

int FakeTty::close(int fd) {
  // Counted and closed before record, so an injected error still leaves the descriptor released.
  --open_fds;
  if (files != nullptr) files->close(fd);
  return record("close");
}

int FakeTty::fstat(int fd, struct stat& result) {
  if (const int e = record("fstat")) return e;
  if (files != nullptr) return files->fstat(fd, result);
  result = status;
  return 0;
}

int FakeTty::tcgetattr(int fd, termios& result) {
  if (const int e = record("tcgetattr")) return e;
  if (files != nullptr) return files->tcgetattr(fd, result);
  result = settings;
  return 0;
}

int FakeTty::tcsetattr(int fd, const termios& wanted) {
  if (const int e = record("tcsetattr")) return e;
  if (files != nullptr) return files->tcsetattr(fd, wanted);
  settings = wanted;
  return 0;
}

int FakeTty::flock(int fd, int operation) {
  if (const int e = record("flock " + flock_names(operation))) return e;
  if (files != nullptr) {
    if (const int e = files->flock(fd, operation)) return e;
  }
  // An unlock or a shared lock clears this; a failed call has already returned and keeps it.
  locked = (operation & LOCK_EX) != 0;
  return 0;
}

int FakeTty::ioctl_none(int fd, unsigned long request) {
  switch (request) {
    case TIOCEXCL:
    case TIOCNXCL: {
      if (const int e = record(request == TIOCEXCL ? "TIOCEXCL" : "TIOCNXCL")) return e;
      if (files != nullptr) {
        if (const int e = files->ioctl_none(fd, request)) return e;
      }
      exclusive = request == TIOCEXCL;
      return 0;
    }
    case TIOCSBRK:
    case TIOCCBRK: {
      pass_request_time();
      if (const int e = record(request == TIOCSBRK ? "TIOCSBRK" : "TIOCCBRK")) return e;
      break_on = request == TIOCSBRK;
      return 0;
    }
    default:
      record("ioctl " + std::to_string(request));
      return EINVAL;
  }
}

int FakeTty::ioctl_bits(int, unsigned long request, int& bits) {
  pass_request_time();
  const int before = modem;
  int e = 0;
  switch (request) {
    case TIOCMGET:
      e = record("TIOCMGET");
      if (e == 0 && has_modem_control) {
        bool cts = false;
        // A sample uses up one queued bit, and an empty queue reads as CTS off. CTS goes only into
        // the result, not into modem.
        if ((modem & TIOCM_DTR) != 0 && !chip_bits.empty()) {
          cts = chip_bits.front();
          chip_bits.pop_front();
        }
        bits = modem | (cts ? TIOCM_CTS : 0);
      }
      break;
    case TIOCMBIS:
      e = record("TIOCMBIS " + modem_bit_names(bits));
      if (e == 0 && has_modem_control) modem |= bits;
      break;
    case TIOCMBIC:
      e = record("TIOCMBIC " + modem_bit_names(bits));
      if (e == 0 && has_modem_control) modem &= ~bits;
      break;
    case TIOCMSET:
      e = record("TIOCMSET " + modem_bit_names(bits));
      if (e == 0 && has_modem_control) modem = bits;
      break;
    default:
      e = record("ioctl " + std::to_string(request));
      if (e == 0) e = EINVAL;
  }
  // The request is logged even on a port without modem control, and an injected error wins over
  // ENOTTY.
  if (e == 0 && !has_modem_control) e = ENOTTY;
  // A request that changes both lines counts once, and one that leaves both as they were counts
  // nothing.
  if (e == 0 && ((before ^ modem) & (TIOCM_DTR | TIOCM_RTS)) != 0 && !break_on) {
    ++changes_without_break;
  }
  return e;
}

}  // namespace mova::test
