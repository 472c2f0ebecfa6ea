#include "app/open_backend.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/replacing_file.h"
#include "core/stderr_line.h"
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

// The trace is renamed over its name when the run ends: that name may hold
// only an older trace, a regular file that is none of the run's own files.
// Sets mode to the permissions the trace keeps (an older trace's, or a new
// file's).
bool check_trace_name(const std::string& trace, std::span<const BackendFile> backend_files,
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
  for (const BackendFile& file : backend_files) {
    if (clash == nullptr && same_file(trace, file.path)) clash = file.what;
  }
  if (clash != nullptr) {
    why = std::string("names ") + clash + "; choose another name for the trace";
    return false;
  }
  mode = exists ? static_cast<mode_t>(st.st_mode & 0777) : new_file_mode();
  return true;
}

}  // namespace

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
    const std::vector<BackendFile> backend_files = setting->row->files(*setting);
    if (!check_trace_name(trace, backend_files, run_files, mode, why)) {
      error = "MOVA_TRACE=" + trace + " " + why;
      return nullptr;
    }
    trace_file = std::make_unique<ReplacingFile>();
    if (!trace_file->open(trace, mode)) {
      error = "MOVA_TRACE=" + trace + ": cannot create the trace file: " + std::strerror(errno);
      return nullptr;
    }
  }
  std::unique_ptr<LineBackend> backend = setting->row->open(*setting, *setting->row, why);
  if (!backend) {
    error = "MOVA_PORT=" + std::string(mova_port) + ": " + why;
    return nullptr;
  }
  if (trace_file) {
    const std::string prefix = "MOVA_TRACE=" + std::string(mova_trace) + ": ";
    backend = std::make_unique<VcdTrace>(std::move(backend), std::move(trace_file),
                                         [prefix](const std::string& line) {
                                           say_on_stderr(running_program_name(), prefix + line);
                                         });
  }
  return backend;
}

}  // namespace mova
