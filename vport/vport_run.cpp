#include "vport/vport_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/replacing_file.h"
#include "core/stderr_line.h"
#include "vport/library_path.h"
#include "vport/run_summary.h"
#include "vport/shared_state.h"
#include "vport/sim_programmer.h"

extern char** environ;

namespace mova::vport {

namespace {

namespace fs = std::filesystem;

constexpr int status_usage = 2;
constexpr int status_port = 3;
constexpr int status_protocol = 4;

volatile sig_atomic_t command_pid = 0;

// A signal sent to mova-vport goes on to the command. One from the terminal
// (Ctrl-C, Ctrl-\) has reached the command's process group already.
extern "C" void pass_on(int signal_number, siginfo_t* info, void*) {
  const bool from_terminal = info != nullptr && info->si_code > 0;
  if (command_pid > 0 && !from_terminal) ::kill(command_pid, signal_number);
}

constexpr int passed_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

void pass_signals_on() {
  struct sigaction action {};
  action.sa_sigaction = pass_on;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : passed_signals) ::sigaction(signal_number, &action, nullptr);
}

void restore_signals() {
  for (const int signal_number : passed_signals) ::signal(signal_number, SIG_DFL);
}

int refuse(int status, const std::string& why) {
  say_on_stderr("mova-vport", why);
  return status;
}

std::int64_t clock_ns(clockid_t id) {
  timespec now{};
  ::clock_gettime(id, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

template <std::size_t N>
bool copy_text(char (&field)[N], const std::string& text) {
  if (text.size() >= N) return false;
  std::memcpy(field, text.c_str(), text.size() + 1);
  return true;
}

// The directory of the chip that lives as long as the run, when no image
// file keeps it; removed with everything in it at the end.
class ScratchChip {
 public:
  ScratchChip() = default;
  ~ScratchChip() {
    std::error_code error;
    if (!directory_.empty()) fs::remove_all(directory_, error);
  }
  ScratchChip(const ScratchChip&) = delete;
  ScratchChip& operator=(const ScratchChip&) = delete;

  std::string make(std::string& why) {
    std::string pattern = (fs::temp_directory_path() / "mova-vport-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      why = std::string("cannot make a directory for the chip: ") + std::strerror(errno);
      return {};
    }
    directory_ = pattern;
    return (directory_ / "chip.hex").string();
  }

 private:
  fs::path directory_;
};

// The pseudo-terminal whose slave side stands in for the port as a file.
// mova-vport keeps the slave open too, so the master never sees a hang-up,
// and reads and drops whatever the command writes to it.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string device;

  bool open(std::string& why) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[64];
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
      why = std::string("cannot make a pseudo-terminal for the port: ") + std::strerror(errno);
      return false;
    }
    device = name;
    slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
      why = "cannot open " + device + ": " + std::strerror(errno);
      return false;
    }
    // A serial port's usual speed; the programs change it anyway.
    termios settings{};
    if (::tcgetattr(slave, &settings) == 0) {
      ::cfsetspeed(&settings, B9600);
      ::tcsetattr(slave, TCSANOW, &settings);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
  }
  void drain() const {
    char buffer[4096];
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
};

std::vector<std::string> command_environment(const std::string& library, int state_fd,
                                             const std::string& port_path) {
  std::string preload = library;
#ifdef MOVA_VPORT_PRELOAD_FIRST
  // A sanitizer's runtime must come first of all preloaded libraries.
  preload = std::string(MOVA_VPORT_PRELOAD_FIRST) + ":" + preload;
#endif
  if (const char* earlier = std::getenv("LD_PRELOAD"); earlier != nullptr && *earlier != '\0') {
    preload += std::string(":") + earlier;
  }
  std::vector<std::string> environment;
  bool has_port = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("LD_PRELOAD=", 0) == 0 ||
        text.rfind(std::string(state_variable) + "=", 0) == 0) {
      continue;
    }
    if (text.rfind("MOVA_PORT=", 0) == 0) has_port = true;
    environment.push_back(text);
  }
  environment.push_back("LD_PRELOAD=" + preload);
  environment.push_back(std::string(state_variable) + "=" + std::to_string(state_fd));
  if (!has_port) environment.push_back("MOVA_PORT=tty:" + port_path);
  return environment;
}

[[noreturn]] void run_command(const std::vector<std::string>& command,
                              std::vector<std::string>& environment) {
  restore_signals();
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  ::execvpe(argv[0], argv.data(), envp.data());
  const int error = errno;
  say_on_stderr("mova-vport", "cannot run " + std::string(argv[0]) + ": " + std::strerror(error));
  ::_exit(error == ENOENT ? 127 : 126);
}

// Waits for the command's end, reading away what it writes to the port.
int wait_for(pid_t pid, const Pty& pty) {
  const int pid_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    pollfd watched[2] = {{pty.master, POLLIN, 0}, {pid_fd, POLLIN, 0}};
    ::poll(watched, pid_fd >= 0 ? 2 : 1, pid_fd >= 0 ? -1 : 20);
    pty.drain();
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) {
      if (pid_fd >= 0) ::close(pid_fd);
      if (ended < 0) return 1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
}

}  // namespace

int run_with_virtual_port(const VportOptions& options) {
  struct stat existing {};
  if (::lstat(options.path.c_str(), &existing) == 0) {
    return refuse(status_usage, "--path=" + options.path +
                                    " names a file that exists; the virtual port must name none");
  }
  const std::string library = preload_library_path();
  if (library.empty()) {
    return refuse(status_port, std::string("cannot find ") + library_name +
                                   " beside the program or in ../lib/mova");
  }

  VportOptions chip = options;
  ScratchChip scratch;
  std::string why;
  if (chip.image) {
    chip.image = fs::absolute(*chip.image).lexically_normal().string();
  } else if (chip.chip != "none") {
    chip.image = scratch.make(why);
    if (chip.image->empty()) return refuse(status_port, why);
  }
  const std::string keys = sim_keys(chip);
  {
    // The keys and the image are checked before the command starts, by
    // building the programmer once.
    SimProgrammer check = make_sim_programmer(keys, why);
    if (!check.backend) return refuse(status_port, why);
  }

  PortSettings settings{};
  std::string trace;
  if (options.trace) {
    trace = fs::absolute(*options.trace).lexically_normal().string();
    ReplacingFile file;
    if (!file.open(trace, new_file_mode())) {
      return refuse(status_port, "--trace=" + *options.trace +
                                     ": cannot create the trace file: " + std::strerror(errno));
    }
    file.abandon();
  }
  Pty pty;
  if (!pty.open(why)) return refuse(status_port, why);
  if (!copy_text(settings.path, options.path) || !copy_text(settings.device, pty.device) ||
      !copy_text(settings.sim_keys, keys) || !copy_text(settings.trace, trace)) {
    return refuse(status_usage, "a path or the chip options are too long");
  }
  settings.virtual_clock = options.virtual_clock;
  settings.latency_ns = options.latency_us * 1000;
  settings.unplug_after = options.unplug_after;
  settings.monotonic_start_ns = clock_ns(CLOCK_MONOTONIC);
  settings.realtime_start_ns = clock_ns(CLOCK_REALTIME);
  int state_fd = -1;
  SharedState* state = create_shared_state(settings, state_fd);
  if (state == nullptr) {
    return refuse(status_port,
                  std::string("cannot share the port's state: ") + std::strerror(errno));
  }

  std::vector<std::string> environment = command_environment(library, state_fd, options.path);
  pass_signals_on();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return refuse(status_port, std::string("cannot start: ") + std::strerror(errno));
  if (pid == 0) run_command(options.command, environment);
  command_pid = pid;
  int status = wait_for(pid, pty);
  command_pid = 0;
  std::fprintf(stderr, "%s\n", summary_line(*state).c_str());
  if (state->strict_stopped.load()) status = status_protocol;
  return status;
}

}  // namespace mova::vport
