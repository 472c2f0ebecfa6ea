#include "app/open_backend.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/link_target.h"
#include "core/printable_text.h"
#include "core/replacing_file.h"
#include "core/stderr_line.h"
#include "core/trace_name.h"
#include "port/trace.h"

namespace mova {

namespace {

// A setting is echoed in full up to this length: a device path or a
// simulator's keys fit.
constexpr std::size_t shown_setting = 120;
// A reason longer than this is cut (it may quote the setting again).
constexpr std::size_t shown_reason = 400;

// "NAME=value: reason" with the value and the reason safe on a terminal.
std::string setting_error(const char* name, std::string_view value, std::string_view separator,
                          std::string_view why) {
  return std::string(name) + "=" + printable_text(value, shown_setting) + std::string(separator) +
         printable_text(why, shown_reason);
}

}  // namespace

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
    error = setting_error("MOVA_PORT", mova_port, " ", why);
    return nullptr;
  }
  setting->chip_use = chip_use;
  const std::vector<BackendFile> backend_files = setting->row->files(*setting);
  // A read-out created under the image's name, or an image named like the
  // HEX file, would be read as the chip and then replaced by it.
  for (const BackendFile& file : backend_files) {
    if (const char* clash = run_file_named(file.path, run_files)) {
      error = setting_error("MOVA_PORT", mova_port, ": ",
                            std::string(file.what) + " " + file.path + " is " + clash +
                                " of this run; give each its own name");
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
      error = setting_error("MOVA_TRACE", mova_trace, " ", why);
      return nullptr;
    }
    trace_file = std::make_unique<ReplacingFile>();
    if (!trace_file->open(trace, mode)) {
      error = setting_error("MOVA_TRACE", mova_trace, ": ",
                            std::string("cannot create the trace file: ") + std::strerror(errno));
      return nullptr;
    }
  }
  std::unique_ptr<LineBackend> backend = setting->row->open(*setting, *setting->row, why);
  if (!backend) {
    error = setting_error("MOVA_PORT", mova_port, ": ", why);
    return nullptr;
  }
  if (trace_file) {
    const std::string prefix = setting_error("MOVA_TRACE", mova_trace, ": ", "");
    backend = std::make_unique<VcdTrace>(std::move(backend), std::move(trace_file),
                                         [prefix](const std::string& line) {
                                           say_on_stderr(running_program_name(), prefix + line);
                                         });
  }
  return backend;
}

}  // namespace mova
