#include "core/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace mova {

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::open(const std::string& path, mode_t mode) {
  abandon();
  path_ = path;
  // In the same directory as path, because rename and link cannot cross file systems.
  std::string name = path + ".XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  int saved = 0;
  if (::fchmod(fd, mode) == 0) {
    stream_ = ::fdopen(fd, "wb");
    if (stream_ != nullptr) {
      temporary_ = std::move(name);
      return true;
    }
  }
  // close and unlink may overwrite errno.
  saved = errno;
  ::close(fd);
  ::unlink(name.c_str());
  errno = saved;
  return false;
}

// Everything written reaches the disk before the name changes: a crash just
// after the rename must not leave an empty file under the final name.
bool ReplacingFile::finish_writing() {
  if (stream_ == nullptr) {
    errno = EBADF;
    return false;
  }
  bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  int saved = errno;
  if (written && ::fsync(fileno(stream_)) != 0) {
    written = false;
    saved = errno;
  }
  if (std::fclose(stream_) != 0 && written) {
    written = false;
    saved = errno;
  }
  stream_ = nullptr;
  if (!written) {
    abandon();
    errno = saved;
  }
  return written;
}

void ReplacingFile::replace_only(std::function<bool(const struct stat& found)> accepted) {
  accepted_ = std::move(accepted);
}

bool ReplacingFile::commit() {
  if (!finish_writing()) return false;
  if (accepted_) {
    struct stat found {};
    if (::stat(path_.c_str(), &found) != 0) {
      // Free: taken by a link, which never replaces a file made meanwhile.
      const bool linked = errno == ENOENT && ::link(temporary_.c_str(), path_.c_str()) == 0;
      const int saved = errno;
      abandon();
      errno = saved;
      return linked;
    }
    if (!accepted_(found)) {
      abandon();
      errno = EEXIST;
      return false;
    }
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int saved = errno;
    abandon();
    errno = saved;
    return false;
  }
  temporary_.clear();
  return true;
}

// link() never replaces a name that another process has just made.
bool ReplacingFile::commit_if_absent() {
  if (!finish_writing()) return false;
  const bool linked = ::link(temporary_.c_str(), path_.c_str()) == 0 || errno == EEXIST;
  const int saved = errno;
  // After a successful link this removes only the temporary name; the contents stay under path_.
  abandon();
  errno = saved;
  return linked;
}

void ReplacingFile::abandon() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

mode_t new_file_mode() {
  // umask can be read only by setting it, so it is put back at once; 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace mova
