// A stdio stream that takes every call but refuses each write the way a full
// disk does (ENOSPC), without any device behind it: for the writers' and the
// run's write-error paths.
#pragma once

#include <cstddef>
#include <cstdio>

namespace mova::test {

// With buffer == nullptr the stream is unbuffered and the first write fails;
// with a buffer the writes are taken until the buffer is flushed.
std::FILE* open_refusing_stream(char* buffer = nullptr, std::size_t size = 0);

}  // namespace mova::test
