// A program that drives a serial port by hand, one step per argument, the
// way a programmer program would, and prints what each call returned:
//   port_probe PATH STEP...
// Run under mova-vport, it shows what the virtual port answers; steps act on
// the descriptor opened last.
//   open            open(PATH, O_RDWR | O_NOCTTY | O_NONBLOCK)
//   close           close the last descriptor
//   excl, nxcl      TIOCEXCL, TIOCNXCL
//   flock           flock(LOCK_EX | LOCK_NB)
//   set:BITS bis:BITS bic:BITS   TIOCMSET, TIOCMBIS, TIOCMBIC (BITS: DTR,RTS or -)
//   get             TIOCMGET, the bits that are on
//   brk:on brk:off  TIOCSBRK, TIOCCBRK
//   sendbreak sendbreak:N   tcsendbreak(fd, 0), tcsendbreak(fd, N)
//   tcsbrk:N        ioctl(TCSBRK, N)
//   speed:BAUD[,crtscts]    tcsetattr with that output and input speed (0 for
//                   B0, 9600) and hardware flow control on or off
//   write read      one byte
//   isatty tcgetattr stat
//   serial miwait   TIOCGSERIAL, TIOCMIWAIT: requests a pty lacks
//   wait:US         spin on the monotonic clock for US microseconds
//   nanosleep:US usleep:US select:US poll:MS until:US   sleeping calls
//                   (until: clock_nanosleep to US after the probe started)
//   elapsed         microseconds on the monotonic clock since the probe started
//   clocks          the first notes CLOCK_MONOTONIC and CLOCK_BOOTTIME; each
//                   later one says "together" when both have moved as far
//                   since (within 1 ms)
//   run:COMMAND     system(COMMAND), its exit status
//   fd:N            take descriptor N (one inherited) as the last one
//   closefds        close every descriptor above 2, as close_fds=True does
//   openpath:PATH   open(PATH, O_RDWR | O_NOCTTY | O_NONBLOCK), closed again
//   badget badset   TIOCMGET, TIOCMSET with an address that is not the caller's
//   iopl ioperm fifo nice   iopl(3), ioperm(0x378, 3, 1), SCHED_FIFO, setpriority(-20)
//   ignored:SIG     whether signal SIG (HUP, TERM, INT) is ignored
//   enter cmd:N load:V fetch leave   the chips' serial programming by hand:
//                   Vpp on with the lines low, a 6-bit command, a data frame
//                   written or read (its 14 bits), Vpp and the lines off
//   fork            the steps after it run in a child; the parent waits and ends
//   stop            raise(SIGSTOP)
//   end:HOW         end now: exit, _exit, or raise TERM, INT, KILL
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/io.h>
#include <sys/resource.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::int64_t now_ns(clockid_t clock = CLOCK_MONOTONIC) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

const std::int64_t start_ns = now_ns();

std::string result(int value) {
  if (value != -1) return "ok";
  const char* name = strerrorname_np(errno);
  return name != nullptr ? name : std::to_string(errno);
}

int bits_of(const std::string& text) {
  int bits = 0;
  if (text.find("DTR") != std::string::npos) bits |= TIOCM_DTR;
  if (text.find("RTS") != std::string::npos) bits |= TIOCM_RTS;
  return bits;
}

std::string names_of(int bits) {
  std::string text;
  const std::pair<int, const char*> names[] = {{TIOCM_DTR, "DTR"}, {TIOCM_RTS, "RTS"},
                                               {TIOCM_CTS, "CTS"}, {TIOCM_DSR, "DSR"},
                                               {TIOCM_CD, "CD"},   {TIOCM_RI, "RI"}};
  for (const auto& [bit, name] : names) {
    if ((bits & bit) != 0) text += std::string(text.empty() ? "" : ",") + name;
  }
  return text.empty() ? "-" : text;
}

std::int64_t number_after(const std::string& step) {
  return std::atoll(step.substr(step.find(':') + 1).c_str());
}

int signal_named(const std::string& name) {
  return name == "HUP" ? SIGHUP : name == "TERM" ? SIGTERM : name == "INT" ? SIGINT : SIGKILL;
}

// The programmer circuit: RTS clock, DTR data; a bit is set up with the
// rising clock edge and latched on the falling one, 2 us apart.
void spin_us(std::int64_t us) {
  const std::int64_t until = now_ns() + us * 1000;
  while (now_ns() < until) {
  }
}

bool clock_bit(int fd, bool bit) {
  int bits = TIOCM_RTS | (bit ? TIOCM_DTR : 0);
  if (ioctl(fd, TIOCMSET, &bits) != 0) return false;
  spin_us(2);
  bits = bit ? TIOCM_DTR : 0;
  if (ioctl(fd, TIOCMSET, &bits) != 0) return false;
  spin_us(2);
  return true;
}

bool send_bits(int fd, unsigned value, int count) {
  for (int i = 0; i < count; ++i) {
    if (!clock_bit(fd, ((value >> i) & 1) != 0)) return false;
  }
  spin_us(2);
  return true;
}

// A read frame: DTR held high, so that the line reads what the chip drives,
// sampled while the clock is high.
int fetch_word(int fd) {
  unsigned word = 0;
  for (int i = 0; i < 16; ++i) {
    int bits = TIOCM_RTS | TIOCM_DTR;
    if (ioctl(fd, TIOCMSET, &bits) != 0) return -1;
    spin_us(2);
    if (ioctl(fd, TIOCMGET, &bits) != 0) return -1;
    if (i >= 1 && i <= 14 && (bits & TIOCM_CTS) != 0) word |= 1u << (i - 1);
    bits = TIOCM_DTR;
    if (ioctl(fd, TIOCMSET, &bits) != 0) return -1;
    spin_us(2);
  }
  int low = 0;
  ioctl(fd, TIOCMSET, &low);
  spin_us(2);
  return static_cast<int>(word);
}

std::string set_speed(int fd, const std::string& arg) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return result(-1);
  const speed_t speed = arg.rfind("0", 0) == 0 ? B0 : B9600;
  cfsetospeed(&t, speed);
  cfsetispeed(&t, speed);
  if (arg.find("crtscts") != std::string::npos) {
    t.c_cflag |= CRTSCTS;
  } else {
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  }
  return result(tcsetattr(fd, TCSANOW, &t));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: port_probe PATH STEP...\n");
    return 2;
  }
  const char* path = argv[1];
  std::vector<int> fds;
  std::int64_t clocks_noted[2] = {-1, -1};  // monotonic, boot time
  for (int i = 2; i < argc; ++i) {
    const std::string step = argv[i];
    const std::string op = step.substr(0, step.find(':'));
    const std::string arg = step.find(':') == std::string::npos ? "" : step.substr(op.size() + 1);
    const int fd = fds.empty() ? -1 : fds.back();
    std::string said;
    if (op == "open") {
      const int opened = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
      if (opened >= 0) fds.push_back(opened);
      said = result(opened);
    } else if (op == "close") {
      said = result(close(fd));
      if (!fds.empty()) fds.pop_back();
    } else if (op == "excl" || op == "nxcl") {
      said = result(ioctl(fd, op == "excl" ? TIOCEXCL : TIOCNXCL));
    } else if (op == "flock") {
      said = result(flock(fd, LOCK_EX | LOCK_NB));
    } else if (op == "set" || op == "bis" || op == "bic") {
      int bits = bits_of(arg);
      said = result(ioctl(fd, op == "set" ? TIOCMSET : op == "bis" ? TIOCMBIS : TIOCMBIC, &bits));
    } else if (op == "get") {
      int bits = 0;
      const int done = ioctl(fd, TIOCMGET, &bits);
      said = done == 0 ? names_of(bits) : result(done);
    } else if (op == "brk") {
      said = result(ioctl(fd, arg == "on" ? TIOCSBRK : TIOCCBRK));
    } else if (op == "sendbreak") {
      said = result(tcsendbreak(fd, static_cast<int>(arg.empty() ? 0 : number_after(step))));
    } else if (op == "tcsbrk") {
      said = result(ioctl(fd, TCSBRK, static_cast<int>(number_after(step))));
    } else if (op == "tcsbrkp") {
      said = result(ioctl(fd, TCSBRKP, static_cast<int>(number_after(step))));
    } else if (op == "speed") {
      said = set_speed(fd, arg);
    } else if (op == "write") {
      const ssize_t n = write(fd, "U", 1);
      said = n == 1 ? "1" : result(static_cast<int>(n));
    } else if (op == "read") {
      char c;
      const ssize_t n = read(fd, &c, 1);
      said = n >= 0 ? std::to_string(n) : result(-1);
    } else if (op == "isatty") {
      said = isatty(fd) == 1 ? "yes" : "no " + result(-1);
    } else if (op == "tcgetattr") {
      termios t{};
      said = result(tcgetattr(fd, &t));
    } else if (op == "stat") {
      struct stat s {};
      const int done = stat(path, &s);
      said = done == 0 ? (S_ISCHR(s.st_mode) ? "character device" : "other") : result(done);
    } else if (op == "serial" || op == "miwait") {
      char buffer[256] = {};
      said = op == "serial" ? result(ioctl(fd, TIOCGSERIAL, buffer))
                            : result(ioctl(fd, TIOCMIWAIT, TIOCM_CTS));
    } else if (op == "wait") {
      const std::int64_t until = now_ns() + number_after(step) * 1000;
      while (now_ns() < until) {
      }
      said = "ok";
    } else if (op == "nanosleep") {
      const std::int64_t ns = number_after(step) * 1000;
      const timespec t{static_cast<time_t>(ns / 1'000'000'000),
                       static_cast<long>(ns % 1'000'000'000)};
      said = result(nanosleep(&t, nullptr));
    } else if (op == "usleep") {
      said = result(usleep(static_cast<useconds_t>(number_after(step))));
    } else if (op == "select") {
      const std::int64_t us = number_after(step);
      timeval t{static_cast<time_t>(us / 1'000'000), static_cast<suseconds_t>(us % 1'000'000)};
      said = std::to_string(select(0, nullptr, nullptr, nullptr, &t));
    } else if (op == "poll") {
      said = std::to_string(poll(nullptr, 0, static_cast<int>(number_after(step))));
    } else if (op == "until") {
      const std::int64_t ns = start_ns + number_after(step) * 1000;
      const timespec t{static_cast<time_t>(ns / 1'000'000'000),
                       static_cast<long>(ns % 1'000'000'000)};
      said = std::to_string(clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr));
    } else if (op == "clocks") {
      const std::int64_t monotonic_ns = now_ns();
      const std::int64_t boot_ns = now_ns(CLOCK_BOOTTIME);
      if (clocks_noted[0] < 0) {
        clocks_noted[0] = monotonic_ns;
        clocks_noted[1] = boot_ns;
        said = "noted";
      } else {
        const std::int64_t apart_us =
            std::llabs((boot_ns - clocks_noted[1]) - (monotonic_ns - clocks_noted[0])) / 1000;
        said = apart_us < 1000 ? "together" : "apart by " + std::to_string(apart_us) + " us";
      }
    } else if (op == "elapsed") {
      said = std::to_string((now_ns() - start_ns) / 1000);
    } else if (op == "run") {
      std::fflush(stdout);
      const int status = std::system(arg.c_str());
      said = WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "signal";
    } else if (op == "fd") {
      fds.push_back(static_cast<int>(number_after(step)));
      said = "ok";
    } else if (op == "closefds") {
      for (int other = 3; other < 1024; ++other) close(other);
      fds.clear();
      said = "ok";
    } else if (op == "openpath") {
      const int opened = open(arg.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      said = result(opened);
      if (opened >= 0) close(opened);
    } else if (op == "badget" || op == "badset") {
      void* not_ours = reinterpret_cast<void*>(8);
      said = result(ioctl(fd, op == "badget" ? TIOCMGET : TIOCMSET, not_ours));
    } else if (op == "iopl") {
      said = result(iopl(3));
    } else if (op == "ioperm") {
      said = result(ioperm(0x378, 3, 1));
    } else if (op == "fifo") {
      sched_param param{};
      param.sched_priority = 1;
      said = result(sched_setscheduler(0, SCHED_FIFO, &param));
    } else if (op == "nice") {
      said = result(setpriority(PRIO_PROCESS, 0, -20));
    } else if (op == "ignored") {
      struct sigaction action {};
      sigaction(signal_named(arg), nullptr, &action);
      said = action.sa_handler == SIG_IGN ? "yes" : "no";
    } else if (op == "enter") {
      int low = 0;
      said = result(ioctl(fd, TIOCMSET, &low));
      spin_us(10);
      if (said == "ok") said = result(ioctl(fd, TIOCSBRK));
      spin_us(10);
    } else if (op == "cmd") {
      said = send_bits(fd, static_cast<unsigned>(std::stoul(arg, nullptr, 0)), 6) ? "ok" : result(-1);
    } else if (op == "load") {
      const unsigned value = static_cast<unsigned>(std::stoul(arg, nullptr, 0)) & 0x3FFF;
      said = send_bits(fd, value << 1, 16) ? "ok" : result(-1);
    } else if (op == "fetch") {
      const int word = fetch_word(fd);
      char text[16];
      std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(word));
      said = word >= 0 ? text : result(-1);
    } else if (op == "leave") {
      int low = 0;
      said = result(ioctl(fd, TIOCCBRK));
      ioctl(fd, TIOCMSET, &low);
    } else if (op == "fork") {
      std::fflush(stdout);
      const pid_t child = fork();
      if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        std::printf("fork: the child ended\n");
        return 0;
      }
      said = child == 0 ? "in the child" : result(-1);
    } else if (op == "stop") {
      std::printf("stop: stopping\n");
      std::fflush(stdout);
      raise(SIGSTOP);
      said = "continued";
    } else if (op == "end") {
      std::printf("%s: now\n", step.c_str());
      std::fflush(stdout);
      if (arg == "exit") std::exit(0);
      if (arg == "_exit") _exit(0);
      signal(signal_named(arg), SIG_DFL);
      raise(signal_named(arg));
      said = "still here";
    } else {
      std::fprintf(stderr, "port_probe: unknown step %s\n", step.c_str());
      return 2;
    }
    std::printf("%s: %s\n", step.c_str(), said.c_str());
    std::fflush(stdout);
  }
  return 0;
}
