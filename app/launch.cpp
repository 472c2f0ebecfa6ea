#include "app/launch.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/open_port.h"
#include "core/run_stop.h"
#include "port/registers.h"

namespace mova {

namespace {

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void on_stop_signal(int signal_number) { note_signal(signal_number); }

// No SA_RESTART: a prompt waiting for input returns at once, so the run
// stops there too.
void install_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal_number : stop_signals) sigaction(signal_number, &action, nullptr);
}

class EnvironmentPortStarter : public PortStarter {
 public:
  EnvironmentPortStarter(std::string_view program, Registers& registers)
      : program_(program), registers_(registers) {}

  bool start() override {
    std::string error;
    backend_ = open_port(std::getenv("MOVA_PORT"), std::getenv("MOVA_TRACE"), error);
    if (!backend_) {
      std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program_.size()), program_.data(),
                   error.c_str());
      return false;
    }
    registers_.attach(backend_.get());
    return true;
  }

  // Lines low, device released, trace and simulated chip written back.
  void close() {
    if (!backend_) return;
    registers_.attach(nullptr);
    backend_->close();
    backend_.reset();
  }

 private:
  std::string_view program_;
  Registers& registers_;
  std::unique_ptr<LineBackend> backend_;
};

}  // namespace

int launch(ProgramFlow& flow, int argc, const char* const* argv) {
  install_stop_signals();
  Console console(STDOUT_FILENO, STDIN_FILENO, Console::encoding_from_locale());
  Registers registers;
  EnvironmentPortStarter starter(flow.program_name(), registers);
  const int status = run_program(flow, argc, argv, console, registers, starter);
  starter.close();
  if (status > 128) {
    const int signal_number = status - 128;
    std::fprintf(stderr, "%.*s: stopped by signal %d (%s); programmer lines switched off\n",
                 static_cast<int>(flow.program_name().size()), flow.program_name().data(),
                 signal_number, strsignal(signal_number));
  }
  return status;
}

}  // namespace mova
