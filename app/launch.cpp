#include "app/launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/message_catalogs.h"
#include "app/open_backend.h"
#include "core/exit_status.h"
#include "core/run_stop.h"
#include "core/stderr_line.h"
#include "port/registers.h"

namespace mova {

namespace {

// Ctrl-Z (SIGTSTP) ends the run like Ctrl-C: a process stopped in the middle
// of a write would hold Vpp on the chip for as long as it stays stopped.
constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP};

extern "C" void on_stop_signal(int signal_number) { note_signal(signal_number); }

// No SA_RESTART: a prompt waiting for input returns at once, so the run
// stops there too. A signal the parent ignored (nohup, a service manager)
// stays ignored.
void install_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal_number : stop_signals) {
    struct sigaction inherited {};
    if (sigaction(signal_number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal_number, &action, nullptr);
  }
}

// Standard input, output and error that the caller left closed are opened on
// /dev/null, so that no file the run opens can take one of their numbers and
// receive the console's text.
bool fill_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd) return false;
  }
  return true;
}

class EnvironmentBackendStarter : public BackendStarter {
 public:
  EnvironmentBackendStarter(std::string_view program, Registers& registers)
      : program_(program), registers_(registers) {}

  bool start(const RunFiles& files, bool may_change_chip) override {
    std::vector<RunFileIdentity> run_files;
    if (files.hex_stream != nullptr) {
      run_files.push_back({files.hex_is_output ? "the read-out file" : "the HEX file",
                           fileno(files.hex_stream)});
    }
    if (files.settings_stream != nullptr) {
      run_files.push_back({"mova.ini", fileno(files.settings_stream)});
    }
    std::string error;
    backend_ = open_backend(std::getenv("MOVA_PORT"), std::getenv("MOVA_TRACE"), error, run_files,
                            may_change_chip ? sim::ImageUse::may_change : sim::ImageUse::reads_only);
    if (!backend_) {
      say_on_stderr(program_, error);
      return false;
    }
    registers_.attach(backend_.get());
    return true;
  }

  // Lines low, device released, trace and simulated chip written back.
  // False when the trace or the chip image could not be saved.
  bool close() {
    if (!backend_) return true;
    registers_.attach(nullptr);
    const bool saved = backend_->close();
    backend_.reset();
    return saved;
  }

 private:
  std::string_view program_;
  Registers& registers_;
  std::unique_ptr<LineBackend> backend_;
};

}  // namespace

int launch(ProgramFlow& flow, int argc, const char* const* argv) {
  if (!fill_standard_descriptors()) return exit_status::setup_fault;
  install_stop_signals();
  open_message_catalogs();
  const std::string_view program = flow.program_name();
  Console console(STDOUT_FILENO, STDIN_FILENO, Console::encoding_from_locale());
  Registers registers;
  EnvironmentBackendStarter starter(program, registers);
  int status = run_program(flow, argc, argv, console, registers, starter);
  console.end_run();
  // A run whose chip or trace was not saved has not done what it says.
  if (!starter.close() && status < exit_status::port_fault) status = exit_status::port_fault;
  if (console.write_error() != 0 && status <= 128) {
    say_on_stderr(program, std::string("standard output cannot be written: ") +
                     std::strerror(console.write_error()));
    if (status == exit_status::completed) status = exit_status::failed;
  }
  if (status > 128) {
    const int signal_number = status - 128;
    say_on_stderr(program, "stopped by signal " + std::to_string(signal_number) + " (" +
                     strsignal(signal_number) + "); programmer lines switched off");
  }
  return status;
}

}  // namespace mova
