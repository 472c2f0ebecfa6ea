#include "core/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mova {

namespace {

// Opens without blocking (a FIFO would wait for a writer), then insists on a
// regular file; says why not.
std::FILE* open_regular_file(const std::string& name, FileRefusal& refusal) {
  refusal = {};
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    refusal = refusal_of(name.c_str(), errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int error_number = errno;
    ::close(fd);
    refusal = refusal_of(name.c_str(), error_number);
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, "rb");
  if (stream == nullptr) {
    refusal = {FileRefusal::Kind::system_error, errno};
    ::close(fd);
  }
  return stream;
}

}  // namespace

bool RunFiles::open_input(const std::string& name) {
  hex_stream = open_regular_file(name, refusal);
  hex_is_output = false;
  return hex_stream != nullptr;
}

OutputOpen RunFiles::create_output(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    refusal = {FileRefusal::Kind::system_error, errno};
    return errno == EEXIST ? OutputOpen::exists : OutputOpen::failed;
  }
  output_name = name;
  hex_stream = ::fdopen(fd, "wb");
  if (hex_stream == nullptr) {
    ::close(fd);
    remove_unkept_output();
    return OutputOpen::failed;
  }
  hex_is_output = true;
  return OutputOpen::opened;
}

bool RunFiles::open_settings() {
  settings_stream = open_regular_file("mova.ini", refusal);
  return settings_stream != nullptr;
}

bool RunFiles::close_all_files() {
  bool complete = true;
  if (hex_stream != nullptr) {
    if (hex_is_output) {
      // Only an output can be incomplete; errors on closing an input are ignored.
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

void RunFiles::remove_unkept_output() {
  close_all_files();
  if (output_name.empty()) return;
  ::unlink(output_name.c_str());
  output_name.clear();
}

}  // namespace mova
