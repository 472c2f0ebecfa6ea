#include "vport/vport_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/link_target.h"
#include "core/replacing_file.h"
#include "core/trace_name.h"
#include "sim/image_file.h"
#include "sim/image_hex.h"
#include "core/stderr_line.h"
#include "vport/command_reach.h"
#include "vport/confinement.h"
#include "vport/library_path.h"
#include "vport/real_ports.h"
#include "vport/run_summary.h"
#include "vport/shared_chip.h"
#include "vport/shared_state.h"
#include "vport/sim_programmer.h"

extern char** environ;

namespace mova::vport {

namespace {

constexpr int status_usage = 2;
constexpr int status_port = 3;
constexpr int status_protocol = 4;

volatile sig_atomic_t command_pid = 0;

// A signal sent to mova-vport goes on to the command. One from the terminal
// (Ctrl-C, Ctrl-\, Ctrl-Z) has reached the command's process group already.
extern "C" void pass_on(int signal_number, siginfo_t* info, void*) {
  const bool from_terminal = info != nullptr && info->si_code > 0;
  if (command_pid > 0 && !from_terminal) ::kill(command_pid, signal_number);
}

// Only wakes the wait for the command.
extern "C" void child_changed(int) {}

constexpr int passed_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGUSR1, SIGUSR2};

// What mova-vport found at its start, given back to the command: a signal
// ignored by whoever started mova-vport (nohup, trap '' TERM) stays ignored.
struct StartSignals {
  struct sigaction passed[std::size(passed_signals)];
  struct sigaction pipe;
  sigset_t mask;
};

StartSignals take_signals() {
  StartSignals start{};
  struct sigaction action {};
  action.sa_sigaction = pass_on;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(passed_signals); ++i) {
    ::sigaction(passed_signals[i], nullptr, &start.passed[i]);
    if (start.passed[i].sa_handler != SIG_IGN) ::sigaction(passed_signals[i], &action, nullptr);
  }
  // A closed pipe on stderr must not end mova-vport before it has told the
  // command's status.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &start.pipe);
  struct sigaction changed {};
  changed.sa_handler = child_changed;
  sigemptyset(&changed.sa_mask);
  ::sigaction(SIGCHLD, &changed, nullptr);
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &child, &start.mask);
  return start;
}

void give_signals_back(const StartSignals& start) {
  for (std::size_t i = 0; i < std::size(passed_signals); ++i) {
    ::sigaction(passed_signals[i], &start.passed[i], nullptr);
  }
  ::sigaction(SIGPIPE, &start.pipe, nullptr);
  ::signal(SIGCHLD, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &start.mask, nullptr);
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

// The pseudo-terminal whose slave side stands in for the port as a file.
// mova-vport keeps the slave open too, so the master never sees a hang-up,
// and reads and drops whatever the command writes to it.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string device;
  dev_t number = 0;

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
    struct stat node {};
    if (slave < 0 || ::fstat(slave, &node) != 0) {
      why = "cannot open " + device + ": " + std::strerror(errno);
      return false;
    }
    number = node.st_rdev;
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

std::vector<std::string> command_environment(const std::string& library,
                                             const std::string& state_path,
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
  environment.push_back(std::string(state_variable) + "=" + state_path);
  if (!has_port) environment.push_back("MOVA_PORT=tty:" + port_path);
  return environment;
}

[[noreturn]] void run_command(const std::vector<std::string>& command,
                              std::vector<std::string>& environment, const StartSignals& start,
                              pid_t parent) {
  give_signals_back(start);
  // mova-vport gone, the port is gone: the command hears it as a terminal's
  // hang-up, at once.
  ::prctl(PR_SET_PDEATHSIG, SIGHUP);
  if (::getppid() != parent) ::raise(SIGHUP);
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

// Waits for the command's end, reading away what it writes to the port. A
// command that stops (Ctrl-Z, SIGSTOP) stops mova-vport with it, so that
// the shell sees the whole job stopped; whatever continues mova-vport
// continues the command too.
int wait_for(pid_t pid, const Pty& pty, const StartSignals& start) {
  sigset_t waiting = start.mask;
  sigdelset(&waiting, SIGCHLD);
  for (;;) {
    pollfd watched{pty.master, POLLIN, 0};
    ::ppoll(&watched, 1, nullptr, &waiting);
    pty.drain();
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (ended < 0 && errno != EINTR) return 1;
    if (ended != pid) continue;
    if (WIFSTOPPED(status)) {
      ::raise(SIGSTOP);
      ::kill(pid, SIGCONT);
      continue;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
}

// The name as the command finds it wherever it changes directory.
std::optional<std::string> absolute(const std::string& name, std::string& why) {
  if (!name.empty() && name[0] == '/') return name;
  char* here = ::getcwd(nullptr, 0);
  if (here == nullptr) {
    why = "the current directory cannot be found (" + std::string(std::strerror(errno)) +
          "), and a relative name needs it";
    return std::nullopt;
  }
  std::string path = here;
  std::free(here);
  return (path == "/" ? path : path + "/") + name;
}

std::string read_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The chip image: held locked from the start, a new one made then with a
// blank chip, and written from the shared chip at the end. A new image the
// chip was never used for is taken away again. Whatever another program did
// to the file meanwhile (wrote in it, or put another file under its name)
// is left as it is, and the chip is not saved over it.
class ImageKeeper {
 public:
  // Nothing held, and why, when the image cannot be used.
  bool start(const std::string& keys_with_image, const std::string& path, std::string& why) {
    path_ = path;
    made_ = !exists(path);
    // mova-vport saves the image, so it is mova-vport that tells how.
    held_ = make_sim_programmer(keys_with_image, why, [](const std::string& line) {
      constexpr std::string_view sim_prefix = "sim: ";
      if (line.starts_with(sim_prefix)) {
        say_on_stderr("mova-vport", line.substr(sim_prefix.size()));
      } else {
        std::fprintf(stderr, "%s\n", line.c_str());
      }
    });
    if (!held_.backend) return false;
    found_ = look();
    return true;
  }
  std::vector<sim::MemoryArea> memory() {
    return held_.programmer != nullptr ? held_.programmer->memory()
                                       : std::vector<sim::MemoryArea>{};
  }
  // The shared chip into the image. False when it could not be saved, after
  // a line on stderr that tells what the image holds.
  bool save(SharedState& state) {
    const Found now = look();
    if (made_ && now.inode == 0) {
      // Gone with its folder: made again whole with the chip's contents.
      const std::vector<sim::MemoryArea> areas = held_.programmer->memory();
      take_shared_chip(state, areas);
      const std::string text = sim::format_image_hex(areas);
      let_go();
      std::string why;
      if (sim::ImageFile::open(path_, text, sim::ImageUse::may_change, why)) {
        return true;
      }
      say_on_stderr("mova-vport", "the simulated chip was not saved: the chip image " + path_ +
                                      " " + why + "; nothing was written there");
      return false;
    }
    if (now.inode != 0 && !(now == found_)) {
      say_on_stderr("mova-vport", "the simulated chip was not saved: the chip image " + path_ +
                                      " was changed by another program during the run, and is "
                                      "left as that program left it");
      let_go();
      return false;
    }
    take_shared_chip(state, held_.programmer->memory());
    return held_.backend->close();
  }
  // The chip was never used.
  void leave() {
    if (made_ && look() == found_) ::unlink(path_.c_str());
    if (made_) let_go();
  }

 private:
  struct Found {
    dev_t device = 0;
    ino_t inode = 0;
    std::string text;
    bool operator==(const Found&) const = default;
  };
  Found look() const {
    Found found;
    struct stat file {};
    if (::stat(path_.c_str(), &file) != 0) return found;
    found.device = file.st_dev;
    found.inode = file.st_ino;
    found.text = read_text(path_);
    return found;
  }
  // The held image is dropped unwritten, and its lock ends.
  void let_go() {
    held_.programmer->drop_image();
    held_ = {};
  }

  std::string path_;
  bool made_ = false;
  Found found_;
  SimProgrammer held_;
};

}  // namespace

int run_with_virtual_port(const VportOptions& options) {
  struct stat existing {};
  if (::lstat(options.path.c_str(), &existing) == 0) {
    struct stat node {};
    if (!names_real_port(options.path.c_str())) {
      return refuse(status_usage, "--path=" + options.path +
                                      " names a file that exists; the virtual port must name none");
    }
    if (::stat(options.path.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) {
      return refuse(status_usage, "--path=" + options.path +
                                      " is named like a serial port but is not a character "
                                      "device; the virtual port must name none, or a real port");
    }
  }
  std::string why;
  if (options.image && options.chip == "none") {
    return refuse(status_usage, "image= needs a chip in the socket, not chip=none");
  }
  // The chip's keys, checked as a command line: every fault in them is the user's.
  const std::string keys = sim_keys(options, false);
  SimProgrammer blank = make_sim_programmer(keys, why);
  if (!blank.backend) return refuse(status_usage, why);
  std::string image_path;
  if (options.image) {
    const std::optional<std::string> path = absolute(*options.image, why);
    if (!path) return refuse(status_usage, "--image=" + *options.image + ": " + why);
    image_path = *path;
  }
  std::string trace;
  mode_t trace_mode = 0;
  if (options.trace) {
    const std::optional<std::string> path = absolute(*options.trace, why);
    if (!path) return refuse(status_usage, "--trace=" + *options.trace + ": " + why);
    // A symbolic link is followed, as the chip image's is: the link stays.
    trace = follow_links(*path);
    std::vector<BackendFile> chip_files;
    if (options.image) chip_files.push_back({"the chip image", image_path});
    if (!check_trace_name(trace, chip_files, {}, trace_mode, why)) {
      return refuse(status_usage, "--trace=" + *options.trace + " " + why);
    }
  }
  const std::string library = preload_library_path();
  if (library.empty()) {
    return refuse(status_port, std::string("cannot find ") + library_name +
                                   " beside the program or in ../lib/mova");
  }
  ImageKeeper image;
  if (options.image && !image.start(sim_keys(options, true), *options.image, why)) {
    return refuse(status_port, why);
  }
  if (!trace.empty()) {
    ReplacingFile file;
    if (!file.open(trace, trace_mode)) {
      return refuse(status_port, "--trace=" + *options.trace +
                                     ": cannot create the trace file: " + std::strerror(errno));
    }
    file.abandon();
  }
  Pty pty;
  if (!pty.open(why)) return refuse(status_port, why);
  PortSettings settings{};
  if (!copy_text(settings.path, options.path) || !copy_text(settings.device, pty.device) ||
      !copy_text(settings.sim_keys, keys) || !copy_text(settings.trace, trace) ||
      !copy_text(settings.trace_name, options.trace.value_or(""))) {
    return refuse(status_usage, "a path or the chip options are too long");
  }
  settings.device_number = pty.number;
  settings.trace_mode = trace_mode;
  settings.virtual_clock = options.virtual_clock;
  settings.latency_ns = options.latency_us * 1000;
  settings.unplug_after = options.unplug_after;
  settings.call_us = options.call_us;
  settings.read_ns = options.read_ns;
  settings.monotonic_start_ns = clock_ns(CLOCK_MONOTONIC);
  settings.realtime_start_ns = clock_ns(CLOCK_REALTIME);
  int state_fd = -1;
  const std::vector<sim::MemoryArea> held = image.memory();
  const std::vector<sim::MemoryArea> chip = held.empty() ? blank.programmer->memory() : held;
  SharedState* state =
      create_shared_state(settings, static_cast<std::uint32_t>(cell_count(chip)), state_fd);
  if (state == nullptr) {
    return refuse(status_port,
                  std::string("cannot share the port's state: ") + std::strerror(errno));
  }
  start_shared_chip(*state, chip);
  if (struct stat found {}; !trace.empty() && ::stat(trace.c_str(), &found) == 0) {
    keep_as_replaceable_trace(*state, found);
  }

  const std::string own_port = "tty:" + options.path;
  if (const char* port = std::getenv("MOVA_PORT"); port != nullptr && own_port != port) {
    say_on_stderr("mova-vport", "note: MOVA_PORT=" + std::string(port) +
                                    " is kept, so movaf84 and mova509 use that and not the "
                                    "virtual port (MOVA_PORT=" + own_port + ")");
  }
  const std::string state_path =
      "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(state_fd);
  std::vector<std::string> environment = command_environment(library, state_path, options.path);
  const std::vector<std::string> guards_left = confine_to_bench();
  for (const std::string& note : guards_left) say_on_stderr("mova-vport", note);
  if (const std::optional<std::string> unseen = why_port_unseen(options.command.front())) {
    const bool kernel_guard = guards_left.empty() || !guards_left.front().starts_with(no_kernel_guard);
    say_on_stderr("mova-vport", "note: " + options.command.front() + " " + *unseen +
                                    ": it will not see the virtual port" +
                                    (kernel_guard ? ", and the kernel keeps it from real ones"
                                                  : ", nor be kept from real ones"));
  }
  const StartSignals start = take_signals();
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return refuse(status_port, std::string("cannot start: ") + std::strerror(errno));
  if (pid == 0) run_command(options.command, environment, start, parent);
  command_pid = pid;
  int status = wait_for(pid, pty, start);
  command_pid = 0;
  count_unclosed_opens(*state, options.virtual_clock ? state->virtual_ns.load()
                                                    : clock_ns(CLOCK_MONOTONIC));
  bool saved = !state->trace_failed.load();
  if (options.image && state->chip_used.load()) {
    if (!image.save(*state)) saved = false;
  } else if (options.image) {
    image.leave();
  }
  std::fprintf(stderr, "%s\n", summary_line(*state).c_str());
  std::fflush(stderr);
  if (state->strict_stopped.load()) status = status_protocol;
  if (!saved && status < status_port) status = status_port;
  return status;
}

}  // namespace mova::vport
