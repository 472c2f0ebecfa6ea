#include "core/trace_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/replacing_file.h"

namespace mova {

namespace {

// An inode number is unique only within its device, so both must agree.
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
  // With only one of them existing they cannot be the same file. With both, the inodes decide, so
  // hard and symbolic links are recognised.
  if (a_exists || b_exists) return a_exists && b_exists && same_inode(sa, sb);
  std::error_code ec;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// A VCD file begins with one of its declaration keywords. An empty file
// holds nothing that replacing it could lose.
bool holds_a_trace(const std::string& name) {
  // O_NONBLOCK keeps the open from hanging should the name lead to a FIFO.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char head[64];
  ssize_t n;
  do {
    n = ::read(fd, head, sizeof head);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  // Zero bytes means an empty file and counts as replaceable; a read error does not.
  if (n <= 0) return n == 0;
  std::string_view text(head, static_cast<std::size_t>(n));
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  // Nothing but white space in the first 64 bytes is accepted too.
  if (start == std::string_view::npos) return true;
  text.remove_prefix(start);
  for (const std::string_view keyword :
       {"$date", "$version", "$timescale", "$comment", "$scope", "$var", "$enddefinitions"}) {
    if (text.starts_with(keyword)) return true;
  }
  return false;
}

}  // namespace

const char* run_file_named(const std::string& path, std::span<const RunFileIdentity> run_files) {
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return nullptr;
  for (const RunFileIdentity& file : run_files) {
    struct stat open_file {};
    if (::fstat(file.fd, &open_file) == 0 && same_inode(named, open_file)) return file.what;
  }
  return nullptr;
}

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
  const char* clash = exists ? run_file_named(trace, run_files) : nullptr;
  for (const BackendFile& file : backend_files) {
    if (clash == nullptr && same_file(trace, file.path)) clash = file.what;
  }
  if (clash != nullptr) {
    why = std::string("names ") + clash + "; choose another name for the trace";
    return false;
  }
  if (exists && !holds_a_trace(trace)) {
    why = "is a file that holds no trace; a trace only ever replaces an older trace";
    return false;
  }
  mode = exists ? static_cast<mode_t>(st.st_mode & 0777) : new_file_mode();
  return true;
}

}  // namespace mova
