#include "port/tty_backend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/exit_status.h"
#include "core/run_stop.h"
#include "port/line_cost.h"
#include "port/usb_check.h"

namespace mova {

namespace {

bool drivable(SerialSignal signal) {
  return signal == SerialSignal::txd || signal == SerialSignal::rts || signal == SerialSignal::dtr;
}

bool readable(SerialSignal signal) {
  return signal != SerialSignal::txd && signal != SerialSignal::rxd && !drivable(signal);
}

bool usable_wiring(const SerialWiring& w) {
  const bool distinct = w.clock != w.data && w.clock != w.vpp && w.data != w.vpp;
  return distinct && drivable(w.clock) && drivable(w.data) && drivable(w.vpp) &&
         readable(w.data_in);
}

int output_modem_bits(const SerialWiring& w) {
  return modem_bit(w.clock) | modem_bit(w.data) | modem_bit(w.vpp);
}

// The output bits TIOCMSET writes: DTR, RTS, and OUT1, OUT2 and LOOP, which
// glibc's headers leave out (the kernel's values, asm-generic/termios.h). The
// ones the programmer does not use keep the state the driver reported.
constexpr int output_bits = TIOCM_DTR | TIOCM_RTS | 0x2000 | 0x4000 | 0x8000;

std::string failure(const char* call, int error) {
  return std::string(call) + ": " + std::strerror(error);
}

const char* request_name(unsigned long request) {
  switch (request) {
    case TIOCMGET:
      return "TIOCMGET";
    case TIOCMBIS:
      return "TIOCMBIS";
    case TIOCMBIC:
      return "TIOCMBIC";
    case TIOCMSET:
      return "TIOCMSET";
    case TIOCSBRK:
      return "TIOCSBRK";
    case TIOCCBRK:
      return "TIOCCBRK";
    default:
      return "ioctl";
  }
}

std::string open_failure(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "cannot open the serial port: " + std::string(std::strerror(error)) +
             " (is the user in the port's group, usually dialout?)";
    case EBUSY:
      return "the serial port is in use by another program (open: " +
             std::string(std::strerror(error)) + ")";
    default:
      return "cannot open the serial port: " + std::string(std::strerror(error));
  }
}

// Raw, so that the line discipline neither echoes nor signals; CLOCAL, so
// that no carrier is waited for; HUPCL, so that the kernel drops DTR and RTS
// when the port is last closed, even after SIGKILL; no CRTSCTS, with which
// the driver would drive RTS, the clock line, itself. The speed only has to
// be other than B0, which would drop DTR and RTS: no character is ever sent.
termios raw_settings(const termios& saved) {
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cflag |= CLOCAL | HUPCL | CREAD;
  raw.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  cfsetispeed(&raw, B9600);
  cfsetospeed(&raw, B9600);
  return raw;
}

// What opening has done so far, undone in reverse when a later step fails.
struct OpenSteps {
  OpenSteps(TtySyscalls& system_calls, int outputs)
      : calls(system_calls), programmer_bits(outputs) {}
  ~OpenSteps() {
    if (fd < 0) return;
    if (lines_touched) {
      int bits = programmer_bits;
      calls.ioctl_none(fd, TIOCCBRK);
      calls.ioctl_bits(fd, TIOCMBIC, bits);
    }
    if (settings_changed) calls.tcsetattr(fd, saved);
    if (exclusive) calls.ioctl_none(fd, TIOCNXCL);
    if (locked) calls.flock(fd, LOCK_UN);
    calls.close(fd);
  }
  OpenSteps(const OpenSteps&) = delete;
  OpenSteps& operator=(const OpenSteps&) = delete;

  TtySyscalls& calls;
  int programmer_bits;
  int fd = -1;
  termios saved{};
  bool locked = false;
  bool exclusive = false;
  bool settings_changed = false;
  bool lines_touched = false;
};

bool on_usb(TtySyscalls& calls, int fd, const std::filesystem::path& sysfs_root) {
  struct stat status {};
  if (calls.fstat(fd, status) != 0 || !S_ISCHR(status.st_mode)) return false;
  return char_device_on_usb(major(status.st_rdev), minor(status.st_rdev), sysfs_root);
}

}  // namespace

std::unique_ptr<TtyBackend> TtyBackend::open(const std::string& path, TtySyscalls& calls,
                                             Report report, const std::filesystem::path& sysfs_root,
                                             std::string& error, PacerClock& pacer_clock,
                                             const SerialWiring& wiring) {
  if (!usable_wiring(wiring)) {
    error = "the wiring asks for serial-port signals a tty cannot drive or read";
    return nullptr;
  }
  const int programmer_bits = output_modem_bits(wiring);
  OpenSteps steps(calls, programmer_bits);
  int fd = -1;
  if (const int e = calls.open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, fd)) {
    error = open_failure(e);
    return nullptr;
  }
  steps.fd = fd;
  if (const int e = calls.tcgetattr(fd, steps.saved)) {
    error = "the device is not a serial port (" + failure("tcgetattr", e) + ")";
    return nullptr;
  }
  // The lock comes before any change, so a port in use keeps its settings and lines.
  if (const int e = calls.flock(fd, LOCK_EX | LOCK_NB)) {
    error = e == EWOULDBLOCK ? "the serial port is in use by another program, which holds its lock"
                             : "cannot lock the serial port (" + failure("flock", e) + ")";
    return nullptr;
  }
  steps.locked = true;
  if (const int e = calls.ioctl_none(fd, TIOCEXCL)) {
    error = "cannot take the serial port for exclusive use (" + failure("TIOCEXCL", e) + ")";
    return nullptr;
  }
  steps.exclusive = true;
  int modem_bits = 0;
  if (const int e = calls.ioctl_bits(fd, TIOCMGET, modem_bits)) {
    error = "the device has no modem-control lines to drive the programmer with (" +
            failure("TIOCMGET", e) + ")";
    return nullptr;
  }
  if (const int e = calls.tcsetattr(fd, raw_settings(steps.saved))) {
    error = "cannot set the serial port to raw mode (" + failure("tcsetattr", e) + ")";
    return nullptr;
  }
  steps.settings_changed = true;

  // Opening raised DTR and RTS; the break goes off first, then the modem lines.
  steps.lines_touched = true;
  int bits = programmer_bits;
  if (const int e = calls.ioctl_none(fd, TIOCCBRK)) {
    error = "cannot switch the programmer lines off (" + failure("TIOCCBRK", e) + ")";
    return nullptr;
  }
  if (const int e = calls.ioctl_bits(fd, TIOCMBIC, bits)) {
    error = "cannot switch the programmer lines off (" + failure("TIOCMBIC", e) + ")";
    return nullptr;
  }
  // Two clock pulses with Vpp and data low, each change timed: harmless to a
  // chip outside programming mode, and real changes, which some drivers would
  // skip if nothing changed. The quickest one counts, so that being scheduled
  // out once does not make a fast port look slow.
  const int clock_bit = modem_bit(wiring.clock);
  const unsigned long pulse_requests[] = {
      static_cast<unsigned long>(clock_bit != 0 ? TIOCMBIS : TIOCSBRK),
      static_cast<unsigned long>(clock_bit != 0 ? TIOCMBIC : TIOCCBRK)};
  std::int64_t quickest_ns = INT64_MAX;
  for (int pulse = 0; pulse < 2; ++pulse) {
    for (const unsigned long request : pulse_requests) {
      bits = clock_bit;
      const std::int64_t start_ns = calls.monotonic_ns();
      const int e = clock_bit != 0 ? calls.ioctl_bits(fd, request, bits)
                                   : calls.ioctl_none(fd, request);
      if (e != 0) {
        error = "cannot drive the programmer lines (" + failure(request_name(request), e) + ")";
        return nullptr;
      }
      quickest_ns = std::min(quickest_ns, calls.monotonic_ns() - start_ns);
    }
  }
  const double change_us = static_cast<double>(quickest_ns) / 1000.0;

  std::unique_ptr<TtyBackend> backend(
      new TtyBackend(path, calls, std::move(report), fd, steps.saved, pacer_clock, wiring));
  backend->modem_bits_ = modem_bits & output_bits & ~programmer_bits;
  backend->line_change_us_ = change_us;
  steps.fd = -1;  // the backend's close() undoes it all from here

  const std::string warning = slow_port_warning(path, change_us, on_usb(calls, fd, sysfs_root));
  if (!warning.empty()) backend->report_(warning);
  return backend;
}

TtyBackend::TtyBackend(const std::string& path, TtySyscalls& calls, Report report, int fd,
                       const termios& saved, PacerClock& pacer_clock, const SerialWiring& wiring)
    : path_(path),
      calls_(calls),
      report_(std::move(report)),
      fd_(fd),
      saved_(saved),
      clock_bit_(modem_bit(wiring.clock)),
      data_bit_(modem_bit(wiring.data)),
      vpp_bit_(modem_bit(wiring.vpp)),
      data_in_bit_(modem_bit(wiring.data_in)),
      programmer_bits_(output_modem_bits(wiring)),
      pacer_(pacer_clock) {}

TtyBackend::~TtyBackend() {
  close();
}

int TtyBackend::modem_call(unsigned long request, int bits) {
  int argument = bits;
  if (const int e = calls_.ioctl_bits(fd_, request, argument)) fail(request_name(request), e);
  return argument;
}

void TtyBackend::set_break(bool on) {
  const unsigned long request = on ? TIOCSBRK : TIOCCBRK;
  if (const int e = calls_.ioctl_none(fd_, request)) fail(request_name(request), e);
  break_on_ = on;
}

// One call for any change of the bits under mask: TIOCMBIS or TIOCMBIC when
// they move the same way, TIOCMSET from the cached state when they move apart.
void TtyBackend::set_modem(int wanted, int mask) {
  const int changed = (wanted ^ modem_bits_) & mask;
  if (changed == 0) return;
  const int raised = changed & wanted;
  const int lowered = changed & ~wanted;
  const int next = (modem_bits_ & ~mask) | (wanted & mask);
  if (lowered == 0) {
    modem_call(TIOCMBIS, raised);
  } else if (raised == 0) {
    modem_call(TIOCMBIC, lowered);
  } else {
    modem_call(TIOCMSET, next);
  }
  modem_bits_ = next;
}

void TtyBackend::set_vpp(bool on) {
  if (vpp_bit_ == 0) {
    if (break_on_ != on) set_break(on);
  } else {
    set_modem(on ? vpp_bit_ : 0, vpp_bit_);
  }
}

void TtyBackend::set_clock_and_data(const LineState& lines, int wanted) {
  if (clock_bit_ == 0 && break_on_ != lines.clock) set_break(lines.clock);
  if (data_bit_ == 0 && break_on_ != lines.data) set_break(lines.data);
  set_modem(wanted, clock_bit_ | data_bit_);
}

// A stop signal that cuts the wait short ends the run before the line
// moves: the chip never sees an interval shorter than asked.
void TtyBackend::wait_for_line_event() {
  if (!pacer_.line_event()) stop_if_signalled();
}

std::uint64_t TtyBackend::now_us() {
  if (!closed_ && !failed_) wait_for_line_event();
  return pacer_.elapsed_us();
}

void TtyBackend::set_lines(const LineState& lines) {
  if (closed_) return;
  int wanted = modem_bits_ & ~programmer_bits_;
  if (lines.clock) wanted |= clock_bit_;
  if (lines.data) wanted |= data_bit_;
  if (lines.vpp) wanted |= vpp_bit_;
  if (failed_) {
    int bits = wanted;
    const bool on_txd[] = {clock_bit_ == 0 && lines.clock, data_bit_ == 0 && lines.data,
                           vpp_bit_ == 0 && lines.vpp};
    const bool break_wanted = on_txd[0] || on_txd[1] || on_txd[2];
    calls_.ioctl_none(fd_, break_wanted ? TIOCSBRK : TIOCCBRK);
    calls_.ioctl_bits(fd_, TIOCMSET, bits);
    return;
  }
  wait_for_line_event();
  // Vpp falls before clock and data change and rises after them, so they
  // never move while the chip enters or leaves programming mode.
  if (!lines.vpp) set_vpp(false);
  set_clock_and_data(lines, wanted);
  if (lines.vpp) set_vpp(true);
  pacer_.line_done();
}

bool TtyBackend::read_data_in() {
  if (failed_ || closed_) throw RunStop{exit_status::port_fault};
  wait_for_line_event();
  const bool on = (modem_call(TIOCMGET, 0) & data_in_bit_) != 0;
  pacer_.line_done();
  return on;
}

void TtyBackend::lower_all() {
  int bits = programmer_bits_;
  calls_.ioctl_none(fd_, TIOCCBRK);
  calls_.ioctl_bits(fd_, TIOCMBIC, bits);
  break_on_ = false;
  modem_bits_ &= ~programmer_bits_;
}

void TtyBackend::fail(const char* call, int error) {
  failed_ = true;
  report_("the serial port " + path_ + " failed (" + failure(call, error) +
          "); the run is stopped");
  lower_all();
  throw RunStop{exit_status::port_fault};
}

bool TtyBackend::close() {
  if (closed_) return true;
  // The iterations after the last line event are part of the run's length too.
  if (!failed_) pacer_.line_event();
  closed_ = true;
  std::string first_failure;
  const auto step = [&first_failure](const char* call, int error) {
    if (error != 0 && first_failure.empty()) first_failure = failure(call, error);
  };
  int bits = programmer_bits_;
  step("TIOCCBRK", calls_.ioctl_none(fd_, TIOCCBRK));
  step("TIOCMBIC", calls_.ioctl_bits(fd_, TIOCMBIC, bits));
  step("tcsetattr", calls_.tcsetattr(fd_, saved_));
  step("TIOCNXCL", calls_.ioctl_none(fd_, TIOCNXCL));
  step("flock", calls_.flock(fd_, LOCK_UN));
  step("close", calls_.close(fd_));
  // After a failure the port is known to be gone; that was reported already.
  if (!first_failure.empty() && !failed_) {
    report_("the serial port " + path_ + " was not fully restored (" + first_failure + ")");
  }
  return first_failure.empty();
}

}  // namespace mova
