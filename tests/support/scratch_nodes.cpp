/*
 * Creates the nodes with mknod and mkfifo and turns a failure into text; a path that already
 * exists is not replaced but reported (EEXIST).
 */
#include "tests/support/scratch_nodes.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

namespace mova::test {

namespace {

std::string made(int result, const char* what, const std::filesystem::path& path) {
  if (result == 0) return "";
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

std::string make_full_device(const std::filesystem::path& path) {
  // The umask still narrows these permission bits.
  return made(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)), "mknod", path);
}

std::string make_fifo(const std::filesystem::path& path) {
  return made(::mkfifo(path.c_str(), 0666), "mkfifo", path);
}

}  // namespace mova::test
