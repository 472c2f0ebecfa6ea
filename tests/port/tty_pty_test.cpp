// The serial backend on a pseudo-terminal: the real open, termios, flock and
// TIOCEXCL, and the refusal of modem control that a pty shows like a port
// without modem lines. No real serial device is ever opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/open_backend.h"
#include "core/console.h"
#include "core/run_flow.h"
#include "core/run_stop.h"
#include "f84/flow.h"
#include "port/registers.h"
#include "port/tty_backend.h"
#include "tests/support/blackbox.h"
#include "tests/support/fake_tty.h"
#include "tests/support/transcripts.h"

namespace mova {
namespace {

// A pty pair, and a second descriptor on its terminal side opened before the
// backend, through which the test looks at what the backend leaves.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    path_ = ptsname(master_);
    watcher_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(watcher_, 0);
  }
  ~Pty() {
    ::close(watcher_);
    ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& path() const { return path_; }
  termios settings() const {
    termios t{};
    EXPECT_EQ(tcgetattr(watcher_, &t), 0);
    return t;
  }
  bool exclusive() const {
    int on = -1;
    EXPECT_EQ(ioctl(watcher_, TIOCGEXCL, &on), 0);
    return on != 0;
  }
  // Whether another open file could take the lock now (it is let go at once).
  bool lock_free() const {
    if (flock(watcher_, LOCK_EX | LOCK_NB) != 0) return false;
    flock(watcher_, LOCK_UN);
    return true;
  }

 private:
  int master_ = -1;
  int watcher_ = -1;
  std::string path_;
};

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The pty's own open, termios, flock and TIOCEXCL, with the modem lines faked.
struct PtyPort {
  PtyPort() { fake.files = &system_tty_calls(); }
  std::unique_ptr<TtyBackend> open(const std::string& path) {
    std::string error;
    auto backend = TtyBackend::open(
        path, fake, [this](const std::string& l) { reports.push_back(l); }, "/sys", error);
    EXPECT_NE(backend, nullptr) << error;
    return backend;
  }
  test::FakeTty fake;
  std::vector<std::string> reports;
};

TEST(TtyOnPty, ModemControlRefusedLeavesThePortAsItWas) {
  Pty pty;
  const termios before = pty.settings();
  std::string error;
  const std::string setting = "tty:" + pty.path();
  EXPECT_EQ(open_backend(setting.c_str(), nullptr, error), nullptr);
  EXPECT_EQ(error, "MOVA_PORT=" + setting +
                       ": the device has no modem-control lines to drive the programmer with "
                       "(TIOCMGET: Inappropriate ioctl for device)");
  EXPECT_TRUE(same_settings(pty.settings(), before));
  EXPECT_TRUE(pty.lock_free());
  EXPECT_FALSE(pty.exclusive());
}

TEST(TtyOnPty, HeldExclusiveRawAndWithHangupOnClose) {
  Pty pty;
  const termios before = pty.settings();
  PtyPort port;
  auto backend = port.open(pty.path());
  ASSERT_NE(backend, nullptr);
  EXPECT_TRUE(pty.exclusive());
  EXPECT_FALSE(pty.lock_free());
  const termios held = pty.settings();
  EXPECT_EQ(held.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(held.c_cflag & (CLOCAL | HUPCL), tcflag_t{CLOCAL | HUPCL})
      << "SIGKILL still drops DTR and RTS";

  // A second opener: root passes TIOCEXCL and meets the lock; anyone else
  // is refused by the open itself.
  std::string error;
  EXPECT_EQ(TtyBackend::open(
                pty.path(), system_tty_calls(), [](const std::string&) {}, "/sys", error),
            nullptr);
  EXPECT_EQ(error,
            geteuid() == 0
                ? "the serial port is in use by another program, which holds its lock"
                : "the serial port is in use by another program (open: Device or resource busy)");
  EXPECT_TRUE(pty.exclusive());
  EXPECT_TRUE(same_settings(pty.settings(), held)) << "the refused opener changed nothing";

  backend->close();
  EXPECT_TRUE(same_settings(pty.settings(), before));
  EXPECT_TRUE(pty.lock_free());
  EXPECT_FALSE(pty.exclusive());
  EXPECT_TRUE(port.reports.empty());
}

extern "C" void note_stop_signal(int signal_number) {
  note_signal(signal_number);
}

// Starts the backend as the program's entry does, on the pty.
class PtyStarter : public BackendStarter {
 public:
  PtyStarter(PtyPort& port, const std::string& path, Registers& registers)
      : port_(port), path_(path), registers_(registers) {}
  bool start(const RunFiles&, bool) override {
    backend_ = port_.open(path_);
    registers_.attach(backend_.get());
    return backend_ != nullptr;
  }
  void close() {
    registers_.attach(nullptr);
    if (backend_) backend_->close();
  }

 private:
  PtyPort& port_;
  std::string path_;
  Registers& registers_;
  std::unique_ptr<TtyBackend> backend_;
};

struct RunCase {
  const char* name;
  int signal_at_break;  // raise SIGTERM as this TIOCSBRK is made (0: never)
  int status;
};

// movaf84's timer test through the program's own run flow, to its end or
// stopped by SIGTERM halfway: either way the lines end low and the pty has
// its settings, its lock and its open access back.
TEST(TtyOnPty, RunAndSigtermRestoreLinesAndSettings) {
  for (const RunCase c : {RunCase{"completed", 0, 0}, RunCase{"sigterm", 5, 128 + SIGTERM}}) {
    Pty pty;
    const termios before = pty.settings();
    test::Scratch dir;
    dir.write("mova.ini", "1\r\n");  // the shortest delays: the test takes a moment
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(write(input[1], "1\n", 2), 2);
    ::close(input[1]);
    const int output = ::open(dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    PtyPort port;
    int breaks = 0;
    port.fake.on_call = [&](const std::string& entry) {
      if (entry == "TIOCSBRK" && ++breaks == c.signal_at_break) raise(SIGTERM);
    };
    struct sigaction action {
    }, saved{};
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &saved);
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());

    int status = -1;
    {
      Console console(output, input[0], Console::Encoding::utf8);
      Registers registers;
      PtyStarter starter(port, pty.path(), registers);
      f84::Flow flow;
      const char* argv[] = {"movaf84", "/t"};
      status = run_program(flow, 2, argv, console, registers, starter);
      starter.close();
    }

    std::filesystem::current_path(cwd);
    sigaction(SIGTERM, &saved, nullptr);
    ::close(input[0]);
    ::close(output);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(breaks, c.signal_at_break == 0 ? 10 : c.signal_at_break) << c.name;
    EXPECT_EQ(port.fake.modem, 0) << c.name;
    EXPECT_FALSE(port.fake.break_on) << c.name;
    EXPECT_TRUE(same_settings(pty.settings(), before)) << c.name;
    EXPECT_TRUE(pty.lock_free()) << c.name;
    EXPECT_FALSE(pty.exclusive()) << c.name;
    EXPECT_EQ(port.fake.open_fds, 0) << c.name;
    EXPECT_TRUE(port.reports.empty()) << c.name;
    EXPECT_EQ(pending_signal(), 0) << c.name;
  }
}

struct RefusalCase {
  const char* name;
  std::string setting;  // MOVA_PORT, with DIR for the scratch directory
  std::string reason;
};

// The program itself, refused a port: the reason on stderr, exit status 3,
// and nothing done after the banner.
TEST(TtyOnPty, ProgramRefusedAPortEndsWithStatus3) {
  Pty pty;
  const RefusalCase cases[] = {
      {"pty", "tty:" + pty.path(),
       "the device has no modem-control lines to drive the programmer with (TIOCMGET: "
       "Inappropriate ioctl for device)"},
      {"plain_file", "DIR/mova.ini",
       "the device is not a serial port (tcgetattr: Inappropriate ioctl for device)"},
      {"missing", "tty:DIR/port", "cannot open the serial port: No such file or directory"},
  };
  for (const RefusalCase& c : cases) {
    test::Scratch dir;
    dir.write("mova.ini", "100\r\n");
    std::string setting = c.setting;
    if (setting.find("DIR") != std::string::npos)
      setting.replace(setting.find("DIR"), 3, dir.path().string());
    const test::RunResult r = dir.run(test::movaf84({"/t"}, {{"MOVA_PORT", setting}}, "1\n"));
    EXPECT_EQ(r.out, test::f84_banner) << c.name;
    EXPECT_EQ(r.err, "movaf84: MOVA_PORT=" + setting + ": " + c.reason + "\n") << c.name;
    EXPECT_EQ(r.status, 3) << c.name;
    EXPECT_EQ(dir.read("mova.ini"), "100\r\n") << c.name;
  }
}

}  // namespace
}  // namespace mova

namespace mova {
namespace {

// A file error is known before the serial port is opened: the port keeps its
// settings and no line moves (no slow-port pulse, no reset).
TEST(TtyOnPty, FileErrorLeavesThePortUntouched) {
  Pty pty;
  const termios before = pty.settings();
  test::Scratch dir;
  dir.write("mova.ini", "100\r\n");
  const test::RunResult r =
      dir.run(test::movaf84({"/v", "missing"}, {{"MOVA_PORT", "tty:" + pty.path()}}));
  EXPECT_EQ(r.out, test::f84_banner + "入力ファイルがオープンできません！\n");
  EXPECT_EQ(r.err, "movaf84: missing.hex: No such file or directory\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(same_settings(pty.settings(), before));
  EXPECT_FALSE(pty.exclusive());
  EXPECT_TRUE(pty.lock_free());
}

}  // namespace
}  // namespace mova
