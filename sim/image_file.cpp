#include "sim/image_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/link_target.h"
#include "core/replacing_file.h"

namespace mova::sim {

namespace {

std::string reason(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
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

bool write_text(ReplacingFile& file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file.stream()) == text.size();
}

// Creates the file with this text unless it exists by now; a file that
// another run has just made is never replaced.
bool create_blank(const std::string& path, const std::string& text, std::string& error) {
  ReplacingFile file;
  if (!file.open(path, new_file_mode()) || !write_text(file, text) || !file.commit_if_absent()) {
    error = reason("cannot be created");
    return false;
  }
  return true;
}

// The new image is made beside the old one when the run ends; a directory
// that takes no new file is found now, before any line moves.
bool directory_takes_files(const std::string& path, std::string& error) {
  ReplacingFile probe;
  if (!probe.open(path, 0600)) {
    error = reason("cannot be saved in its directory");
    return false;
  }
  return true;
}

// Why the file must not be replaced, or empty. Root may write any file and
// rename over it, so the mode is read as it stands: no write bit, no write.
// (A file that only its owner may write is replaced as its directory
// allows, as before.)
std::string read_only_reason(const std::string& path, mode_t mode) {
  if ((mode & 0222) == 0) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%03o", static_cast<unsigned>(mode & 0777));
    return std::string("is read-only (mode ") + octal + ")";
  }
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EROFS) {
    return "is on a read-only file system";
  }
  return "";
}

}  // namespace

ImageFile::ImageFile(std::string path, int fd, mode_t mode, std::string text,
                     std::string read_only)
    : path_(std::move(path)),
      fd_(fd),
      mode_(mode),
      text_(std::move(text)),
      read_only_(std::move(read_only)) {}

ImageFile::~ImageFile() {
  ::close(fd_);
}

std::unique_ptr<ImageFile> ImageFile::open(const std::string& name, const std::string& blank_text,
                                           ImageUse use, std::string& error) {
  const std::string path = follow_links(name);
  // A run that renames its new file over the one we opened leaves us holding
  // the old file: look again, a few times.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Not blocking: a FIFO under the name would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT) {
        error = reason("cannot be opened");
        return nullptr;
      }
      if (!create_blank(path, blank_text, error)) return nullptr;
      continue;
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0) {
      error = reason("cannot be examined");
      ::close(fd);
      return nullptr;
    }
    if (!S_ISREG(held.st_mode)) {
      ::close(fd);
      error = "is not a regular file";
      return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      error = errno == EWOULDBLOCK ? std::string("is in use by another run")
                                   : reason("cannot be locked");
      ::close(fd);
      return nullptr;
    }
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
        named.st_dev != held.st_dev) {
      ::close(fd);
      continue;
    }
    std::string read_only = read_only_reason(path, held.st_mode);
    if (use == ImageUse::may_change) {
      if (!read_only.empty()) {
        error = read_only + ", and this run may change the chip: make it writable or name another image";
        ::close(fd);
        return nullptr;
      }
      if (!directory_takes_files(path, error)) {
        ::close(fd);
        return nullptr;
      }
    } else if (read_only.empty()) {
      // A run that only reads may still find a chip changed by a fault; the
      // new image could not be written beside the old one either.
      std::string why;
      if (!directory_takes_files(path, why)) read_only = why;
    }
    std::string text;
    if (!read_all(fd, text)) {
      error = reason("cannot be read");
      ::close(fd);
      return nullptr;
    }
    return std::unique_ptr<ImageFile>(
        new ImageFile(path, fd, static_cast<mode_t>(held.st_mode & 07777), std::move(text),
                      std::move(read_only)));
  }
  error = "keeps being replaced while it is opened";
  return nullptr;
}

bool ImageFile::save(const std::string& text, std::string& error) {
  if (!read_only_.empty()) {
    error = "it " + read_only_;
    return false;
  }
  ReplacingFile file;
  if (!file.open(path_, mode_) || !write_text(file, text) || !file.commit()) {
    error = reason("the new image cannot be written");
    return false;
  }
  text_ = text;
  return true;
}

}  // namespace mova::sim
