#include "app/open_backend.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/link_target.h"
#include "core/replacing_file.h"
#include "core/stderr_line.h"
#include "core/trace_name.h"
#include "port/trace.h"

namespace mova {

std::unique_ptr<LineBackend> open_backend(const char* mova_port, const char* mova_trace,
                                          std::string& error,
                                          std::span<const RunFileIdentity> run_files,
                                          sim::ImageUse chip_use) {
  if (mova_port == nullptr) {
    error =
        "MOVA_PORT is not set: name the programmer port, as MOVA_PORT=tty:DEVICE for a serial "
        "port or MOVA_PORT=sim:chip=pic16f84a for the simulator";
    return nullptr;
  }
  std::string why;
  std::optional<BackendSetting> setting = parse_backend_setting(mova_port, why);
  if (!setting) {
    error = "MOVA_PORT=" + std::string(mova_port) + " " + why;
    return nullptr;
  }
  setting->chip_use = chip_use;
  const std::vector<BackendFile> backend_files = setting->row->files(*setting);
  // A read-out created under the image's name, or an image named like the
  // HEX file, would be read as the chip and then replaced by it.
  for (const BackendFile& file : backend_files) {
    if (const char* clash = run_file_named(file.path, run_files)) {
      error = "MOVA_PORT=" + std::string(mova_port) + ": " + file.what + " " + file.path +
              " is " + clash + " of this run; give each its own name";
      return nullptr;
    }
  }
  std::unique_ptr<ReplacingFile> trace_file;
  if (mova_trace != nullptr && *mova_trace != '\0') {
    // A trace name that is a symbolic link is written at the link's target,
    // as the chip image is: the link stays.
    const std::string trace = follow_links(mova_trace);
    mode_t mode = 0;
    if (!check_trace_name(trace, backend_files, run_files, mode, why)) {
      error = "MOVA_TRACE=" + std::string(mova_trace) + " " + why;
      return nullptr;
    }
    trace_file = std::make_unique<ReplacingFile>();
    if (!trace_file->open(trace, mode)) {
      error = "MOVA_TRACE=" + std::string(mova_trace) +
              ": cannot create the trace file: " + std::strerror(errno);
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
