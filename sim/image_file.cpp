#include "sim/image_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mova::sim {

namespace {

std::string reason(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool read_all(int fd, std::string& text) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Writes the text to a new temporary file beside path and returns its name,
// or an empty name with errno set.
std::string write_temporary(const std::string& path, const std::string& text, mode_t mode) {
  std::string name = path + ".XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  const bool written = ::fchmod(fd, mode) == 0 && write_all(fd, text) && ::fsync(fd) == 0;
  int saved = errno;
  const bool closed = ::close(fd) == 0;
  if (written && !closed) saved = errno;
  if (!written || !closed) {
    ::unlink(name.c_str());
    errno = saved;
    return {};
  }
  return name;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Creates the file with this text unless it exists by now; link() never
// replaces a file that another run has just made.
bool create_blank(const std::string& path, const std::string& text, std::string& error) {
  const std::string temporary = write_temporary(path, text, new_file_mode());
  if (temporary.empty()) {
    error = reason("cannot be created");
    return false;
  }
  const bool linked = ::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST;
  const int saved = errno;
  ::unlink(temporary.c_str());
  if (!linked) {
    errno = saved;
    error = reason("cannot be created");
  }
  return linked;
}

}  // namespace

ImageFile::ImageFile(std::string path, int fd, mode_t mode, std::string text)
    : path_(std::move(path)), fd_(fd), mode_(mode), text_(std::move(text)) {}

ImageFile::~ImageFile() {
  ::close(fd_);
}

std::unique_ptr<ImageFile> ImageFile::open(const std::string& path, const std::string& blank_text,
                                           std::string& error) {
  // A run that renames its new file over the one we opened leaves us holding
  // the old file: look again, a few times.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT) {
        error = reason("cannot be opened");
        return nullptr;
      }
      if (!create_blank(path, blank_text, error)) return nullptr;
      continue;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      error = errno == EWOULDBLOCK ? std::string("is in use by another run")
                                   : reason("cannot be locked");
      ::close(fd);
      return nullptr;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0) {
      error = reason("cannot be examined");
      ::close(fd);
      return nullptr;
    }
    if (::stat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
        named.st_dev != held.st_dev) {
      ::close(fd);
      continue;
    }
    if (!S_ISREG(held.st_mode)) {
      ::close(fd);
      error = "is not a regular file";
      return nullptr;
    }
    std::string text;
    if (!read_all(fd, text)) {
      error = reason("cannot be read");
      ::close(fd);
      return nullptr;
    }
    return std::unique_ptr<ImageFile>(
        new ImageFile(path, fd, static_cast<mode_t>(held.st_mode & 07777), std::move(text)));
  }
  error = "keeps being replaced while it is opened";
  return nullptr;
}

bool ImageFile::save(const std::string& text, std::string& error) {
  const std::string temporary = write_temporary(path_, text, mode_);
  if (temporary.empty()) {
    error = reason("the new image cannot be written");
    return false;
  }
  if (::rename(temporary.c_str(), path_.c_str()) != 0) {
    error = reason("the new image cannot take its place");
    ::unlink(temporary.c_str());
    return false;
  }
  text_ = text;
  return true;
}

}  // namespace mova::sim
