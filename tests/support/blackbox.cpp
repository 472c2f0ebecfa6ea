#include "tests/support/blackbox.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mova::test {

namespace fs = std::filesystem;

Scratch::Scratch() {
  std::string pattern = (fs::temp_directory_path() / "mova-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

Scratch::~Scratch() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void Scratch::write(const std::string& name, const std::string& content) const {
  std::ofstream out(file(name), std::ios::binary);
  out << content;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Scratch::read(const std::string& name) const { return read_file(file(name)); }

bool Scratch::exists(const std::string& name) const { return fs::exists(file(name)); }

std::vector<std::string> Scratch::files() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// PATH and LC_ALL=C.UTF-8, each replaced by the spec's own value if it gives one.
std::vector<std::string> environment_of(const RunSpec& spec) {
  std::vector<std::string> entries = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  for (const auto& [key, value] : spec.env) {
    const std::string prefix = key + "=";
    auto same_key = [&prefix](const std::string& e) { return e.rfind(prefix, 0) == 0; };
    entries.erase(std::remove_if(entries.begin(), entries.end(), same_key), entries.end());
    entries.push_back(prefix + value);
  }
  return entries;
}

// The spec's program and arguments.
std::vector<std::string> arguments_of(const RunSpec& spec) {
  std::vector<std::string> arguments = {spec.program};
  arguments.insert(arguments.end(), spec.args.begin(), spec.args.end());
  return arguments;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The running program and the parent's ends of its three standard streams,
// each -1 once closed.
struct Child {
  pid_t pid = -1;
  int in_fd = -1;
  int out_fd = -1;
  int err_fd = -1;
};

// Forks and runs the program in the directory, its stdin, stdout and stderr
// on pipes whose parent ends are non-blocking.
Child start_child(const RunSpec& spec, const fs::path& directory) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> env_strings = environment_of(spec);
  std::vector<std::string> arg_strings = arguments_of(spec);
  const std::vector<char*> envp = pointers_to(env_strings);
  const std::vector<char*> argv = pointers_to(arg_strings);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    signal(SIGPIPE, SIG_DFL);
    if (chdir(directory.c_str()) != 0) _exit(127);
    if (spec.child_setup) spec.child_setup();
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  set_nonblocking(in_pipe[1]);
  set_nonblocking(out_pipe[0]);
  set_nonblocking(err_pipe[0]);
  return Child{pid, in_pipe[1], out_pipe[0], err_pipe[0]};
}

// Sends the spec's signal once its condition holds, and SIGKILL at the
// timeout.
class Signaller {
 public:
  explicit Signaller(const RunSpec& spec) : spec_(spec) {}

  void check(pid_t pid, long long elapsed_ms, const std::string& out) {
    if (spec_.signal != 0 && !signalled_ && armed_at_ < 0 &&
        (spec_.signal_after_output.empty() ||
         out.find(spec_.signal_after_output) != std::string::npos)) {
      armed_at_ = elapsed_ms;
    }
    if (!signalled_ && armed_at_ >= 0 && elapsed_ms >= armed_at_ + spec_.signal_after_ms) {
      kill(pid, spec_.signal);
      signalled_ = true;
    }
    if (!killed_ && elapsed_ms >= spec_.timeout_ms) {
      kill(pid, SIGKILL);
      killed_ = true;
    }
  }

 private:
  const RunSpec& spec_;
  bool signalled_ = false;
  long long armed_at_ = -1;
  bool killed_ = false;
};

// Writes what the pipe takes of the rest of the input; closes it when all is
// written or the program has closed its end.
void feed_input(Child& child, const std::string& input, std::size_t& written) {
  if (child.in_fd < 0) return;
  const ssize_t w = ::write(child.in_fd, input.data() + written, input.size() - written);
  if (w > 0) written += static_cast<std::size_t>(w);
  if (written == input.size() || (w < 0 && errno == EPIPE)) {
    close(child.in_fd);
    child.in_fd = -1;
  }
}

// Reads all that is waiting on the stream; closes it at its end.
void drain(int& fd, std::string& text) {
  if (fd < 0) return;
  char buffer[65536];
  while (true) {
    const ssize_t r = ::read(fd, buffer, sizeof buffer);
    if (r > 0) {
      text.append(buffer, static_cast<std::size_t>(r));
      continue;
    }
    if (r == 0) {
      close(fd);
      fd = -1;
    }
    break;
  }
}

// Until the program has closed stdout and stderr: feeds its input, collects
// its output and sends the signals the spec asks for.
void pump(Child& child, const RunSpec& spec, RunResult& result) {
  std::size_t written = 0;
  if (spec.input.empty()) {
    close(child.in_fd);
    child.in_fd = -1;
  }
  Signaller signaller(spec);
  const auto start = std::chrono::steady_clock::now();
  while (child.out_fd >= 0 || child.err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (child.out_fd >= 0) fds[n++] = {child.out_fd, POLLIN, 0};
    if (child.err_fd >= 0) fds[n++] = {child.err_fd, POLLIN, 0};
    if (child.in_fd >= 0) fds[n++] = {child.in_fd, POLLOUT, 0};
    poll(fds, static_cast<nfds_t>(n), 10);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    signaller.check(child.pid, elapsed, result.out);
    feed_input(child, spec.input, written);
    drain(child.out_fd, result.out);
    drain(child.err_fd, result.err);
  }
  if (child.in_fd >= 0) close(child.in_fd);
}

}  // namespace

RunResult Scratch::run(const RunSpec& spec) const {
  // A program that ends before reading its input closes the pipe: the write
  // then fails with EPIPE here instead of killing the test.
  signal(SIGPIPE, SIG_IGN);
  Child child = start_child(spec, path_);
  RunResult result;
  pump(child, spec, result);
  int wstatus = 0;
  waitpid(child.pid, &wstatus, 0);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return result;
}

std::string movaf84_path() { return MOVAF84_PATH; }
std::string mova509_path() { return MOVA509_PATH; }

std::string test_file(const std::string& relative_path) {
  return read_file(fs::path(MOVA_TESTS_DIR) / relative_path);
}

namespace {

RunSpec program_run(std::string program, std::vector<std::string> args,
                    std::map<std::string, std::string> env, std::string input) {
  RunSpec spec;
  spec.program = std::move(program);
  spec.args = std::move(args);
  spec.env = std::move(env);
  spec.input = std::move(input);
  return spec;
}

}  // namespace

RunSpec movaf84(std::vector<std::string> args, std::map<std::string, std::string> env,
                std::string input) {
  return program_run(movaf84_path(), std::move(args), std::move(env), std::move(input));
}

RunSpec mova509(std::vector<std::string> args, std::map<std::string, std::string> env,
                std::string input) {
  return program_run(mova509_path(), std::move(args), std::move(env), std::move(input));
}

}  // namespace mova::test
