// Which names a line trace may be written under. The trace is renamed over
// its name when the run ends, so that name may hold only an older trace: a
// regular file that is none of the run's own files and not the chip image.
// movaf84 and mova509 (MOVA_TRACE) and mova-vport (--trace=) ask the same.
#pragma once

#include <sys/types.h>

#include <span>
#include <string>

namespace mova {

// A file a backend writes during the run; the trace may not take its name.
struct BackendFile {
  const char* what;  // "the chip image"
  std::string path;
};

// A file the run has open, which the trace must never take the place of.
struct RunFileIdentity {
  const char* what;  // "the HEX file", "mova.ini", ...
  int fd;
};

// What the run file that `path` names is ("the HEX file", ...), or null when
// it names none of them (or nothing yet).
const char* run_file_named(const std::string& path, std::span<const RunFileIdentity> run_files);

// True when the trace may be written under this name; mode is then the
// permissions it keeps (an older trace's, or a new file's). Else false, and
// why holds the reason, to follow the trace's name in a sentence.
bool check_trace_name(const std::string& trace, std::span<const BackendFile> backend_files,
                      std::span<const RunFileIdentity> run_files, mode_t& mode, std::string& why);

}  // namespace mova
