#include "core/run_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace mova {

bool RunFiles::open_input(const std::string& name) {
  hex_stream = std::fopen(name.c_str(), "rb");
  hex_is_output = false;
  return hex_stream != nullptr;
}

OutputOpen RunFiles::create_output(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? OutputOpen::exists : OutputOpen::failed;
  hex_stream = ::fdopen(fd, "wb");
  if (hex_stream == nullptr) {
    ::close(fd);
    return OutputOpen::failed;
  }
  hex_is_output = true;
  return OutputOpen::opened;
}

bool RunFiles::open_settings() {
  settings_stream = std::fopen("mova.ini", "rb");
  return settings_stream != nullptr;
}

bool RunFiles::close_all_files() {
  bool complete = true;
  if (hex_stream != nullptr) {
    if (hex_is_output) {
      if (std::fflush(hex_stream) != 0 || std::ferror(hex_stream) != 0) complete = false;
    }
    if (std::fclose(hex_stream) != 0 && hex_is_output) complete = false;
    hex_stream = nullptr;
  }
  if (settings_stream != nullptr) {
    std::fclose(settings_stream);
    settings_stream = nullptr;
  }
  return complete;
}

}  // namespace mova
