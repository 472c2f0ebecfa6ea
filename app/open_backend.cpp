#include "app/open_backend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/exit_status.h"
#include "core/replacing_file.h"
#include "core/run_stop.h"
#include "core/trace_name.h"
#include "port/trace.h"

namespace mova {

namespace {

const std::string* image_key(const BackendSetting& setting) {
  if (setting.backend != "sim") return nullptr;
  for (const sim::ProgrammerKey& key : setting.keys) {
    if (key.name == "image" && key.value) return &*key.value;
  }
  return nullptr;
}

}  // namespace

void report_to_stderr(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
  std::fflush(stderr);
}

std::unique_ptr<LineBackend> open_backend(const char* mova_port, const char* mova_trace,
                                          std::string& error,
                                          std::span<const RunFileIdentity> run_files) {
  if (mova_port == nullptr) {
    error =
        "MOVA_PORT is not set: name the programmer port, as MOVA_PORT=tty:DEVICE for a serial "
        "port or MOVA_PORT=sim:chip=pic16f84a for the simulator";
    return nullptr;
  }
  std::string why;
  const std::optional<BackendSetting> setting = parse_backend_setting(mova_port, why);
  if (!setting) {
    error = "MOVA_PORT=" + std::string(mova_port) + " " + why;
    return nullptr;
  }
  std::unique_ptr<ReplacingFile> trace_file;
  if (mova_trace != nullptr && *mova_trace != '\0') {
    const std::string trace = mova_trace;
    mode_t mode = 0;
    if (!check_trace_name(trace, run_files, image_key(*setting), mode, why)) {
      error = "MOVA_TRACE=" + trace + " " + why;
      return nullptr;
    }
    trace_file = std::make_unique<ReplacingFile>();
    if (!trace_file->open(trace, mode)) {
      error = "MOVA_TRACE=" + trace + ": cannot create the trace file: " + std::strerror(errno);
      return nullptr;
    }
  }
  // The simulator's strict stop ends the run as a protocol violation.
  const auto strict_stop = [] { throw RunStop{exit_status::protocol}; };
  std::unique_ptr<LineBackend> backend =
      setting->backend == "sim" ? sim::open_programmer(setting->keys, strict_stop, why)
                                : open_tty_backend(*setting, why);
  if (!backend) {
    error = "MOVA_PORT=" + std::string(mova_port) + ": " + why;
    return nullptr;
  }
  if (trace_file) {
    const std::string prefix = "MOVA_TRACE=" + std::string(mova_trace) + ": ";
    backend = std::make_unique<VcdTrace>(std::move(backend), std::move(trace_file),
                                         [prefix](const std::string& line) { report_to_stderr(prefix + line); });
  }
  return backend;
}

}  // namespace mova
