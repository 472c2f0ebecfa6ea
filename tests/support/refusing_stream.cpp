/*
 * Creates a stdio stream over glibc's fopencookie with only a write callback, which reports
 * ENOSPC.
 */
#include "tests/support/refusing_stream.h"

#include <sys/types.h>

#include <cerrno>

namespace mova::test {

namespace {

ssize_t refuse(void*, const char*, std::size_t) {
  errno = ENOSPC;
  return -1;
}

}  // namespace

std::FILE* open_refusing_stream(char* buffer, std::size_t size) {
  const cookie_io_functions_t calls{nullptr, refuse, nullptr, nullptr};
  std::FILE* stream = fopencookie(nullptr, "wb", calls);
  // setvbuf has to precede any write; size counts only with a buffer.
  if (stream != nullptr) std::setvbuf(stream, buffer, buffer == nullptr ? _IONBF : _IOFBF, size);
  return stream;
}

}  // namespace mova::test
