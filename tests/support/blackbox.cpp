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

}  // namespace

RunResult Scratch::run(const RunSpec& spec) const {
  // A program that ends before reading its input closes the pipe: the write
  // then fails with EPIPE here instead of killing the test.
  signal(SIGPIPE, SIG_IGN);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  for (const auto& [key, value] : spec.env) {
    std::string entry = key + "=" + value;
    auto same_key = [&](const std::string& e) { return e.rfind(key + "=", 0) == 0; };
    env_strings.erase(std::remove_if(env_strings.begin(), env_strings.end(), same_key),
                      env_strings.end());
    env_strings.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings = {spec.program};
  arg_strings.insert(arg_strings.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv;
  for (auto& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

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
    if (chdir(path_.c_str()) != 0) _exit(127);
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

  RunResult result;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (spec.input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0];
  int err_fd = err_pipe[0];
  const auto start = std::chrono::steady_clock::now();
  bool signalled = false;
  long long signal_armed_at = -1;
  bool killed = false;
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    poll(fds, static_cast<nfds_t>(n), 10);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    if (spec.signal != 0 && !signalled && signal_armed_at < 0 &&
        (spec.signal_after_output.empty() ||
         result.out.find(spec.signal_after_output) != std::string::npos)) {
      signal_armed_at = elapsed;
    }
    if (!signalled && signal_armed_at >= 0 && elapsed >= signal_armed_at + spec.signal_after_ms) {
      kill(pid, spec.signal);
      signalled = true;
    }
    if (!killed && elapsed >= spec.timeout_ms) {
      kill(pid, SIGKILL);
      killed = true;
    }
    if (in_fd >= 0) {
      const ssize_t w = ::write(in_fd, spec.input.data() + written, spec.input.size() - written);
      if (w > 0) written += static_cast<std::size_t>(w);
      if (written == spec.input.size() || (w < 0 && errno == EPIPE)) {
        close(in_fd);
        in_fd = -1;
      }
    }
    for (int* fd : {&out_fd, &err_fd}) {
      if (*fd < 0) continue;
      char buffer[65536];
      while (true) {
        const ssize_t r = ::read(*fd, buffer, sizeof buffer);
        if (r > 0) {
          (fd == &out_fd ? result.out : result.err).append(buffer, static_cast<std::size_t>(r));
          continue;
        }
        if (r == 0) {
          close(*fd);
          *fd = -1;
        }
        break;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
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
