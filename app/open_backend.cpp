#include "app/open_backend.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/exit_status.h"
#include "core/replacing_file.h"
#include "core/run_stop.h"
#include "port/trace.h"

namespace mova {

namespace {

bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether two names lead to the same file; names of files that do not exist
// yet are compared as paths.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  const bool a_exists = ::stat(a.c_str(), &sa) == 0;
  const bool b_exists = ::stat(b.c_str(), &sb) == 0;
  if (a_exists || b_exists) return a_exists && b_exists && same_inode(sa, sb);
  std::error_code ec;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

const std::string* image_key(const BackendSetting& setting) {
  if (setting.backend != "sim") return nullptr;
  for (const sim::ProgrammerKey& key : setting.keys) {
    if (key.name == "image" && key.value) return &*key.value;
  }
  return nullptr;
}

// The trace is renamed over its name when the run ends: that name may hold
// only an older trace, a regular file that is none of the run's own files.
// Sets mode to the permissions the trace keeps (an older trace's, or a new
// file's).
bool check_trace_name(const std::string& trace, const BackendSetting& setting,
                      std::span<const RunFileIdentity> run_files, mode_t& mode, std::string& why) {
  struct stat st {};
  const bool exists = ::stat(trace.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    why = "cannot be examined: " + std::string(std::strerror(errno));
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    why = "is not a regular file; a trace only ever replaces a regular file";
    return false;
  }
  const char* clash = nullptr;
  for (const RunFileIdentity& file : run_files) {
    struct stat open_file {};
    if (exists && ::fstat(file.fd, &open_file) == 0 && same_inode(st, open_file)) clash = file.what;
  }
  const std::string* image = image_key(setting);
  if (clash == nullptr && image != nullptr && same_file(trace, *image)) clash = "the chip image";
  if (clash != nullptr) {
    why = std::string("names ") + clash + "; choose another name for the trace";
    return false;
  }
  mode = exists ? static_cast<mode_t>(st.st_mode & 0777) : new_file_mode();
  return true;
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
    if (!check_trace_name(trace, *setting, run_files, mode, why)) {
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
  std::unique_ptr<LineBackend> backend;
  if (setting->backend == "sim") {
    backend = open_sim_ft232r_backend(*setting, strict_stop, why);
    if (!backend && why.empty()) backend = sim::open_programmer(setting->keys, strict_stop, why);
  } else if (setting->backend == "ftdi") {
    backend = open_ftdi_backend(*setting, why);
  } else {
    backend = open_tty_backend(*setting, why);
  }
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
