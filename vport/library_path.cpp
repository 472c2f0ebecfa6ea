/*
 * Looks for the library relative to the running program's own path, read from /proc/self/exe, so
 * neither the current directory nor PATH matters.
 */
#include "vport/library_path.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace mova::vport {

std::string preload_library_path() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const fs::path directory = self.parent_path();
  // For /usr/bin/mova-vport, /usr/lib/mova is tried before /usr/bin.
  for (const fs::path& candidate :
       {directory.parent_path() / "lib" / "mova" / library_name, directory / library_name}) {
    if (::access(candidate.c_str(), R_OK) == 0) return fs::weakly_canonical(candidate, error);
  }
  return {};
}

}  // namespace mova::vport
