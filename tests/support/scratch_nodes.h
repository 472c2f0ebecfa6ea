// Special files a test needs, made inside its own scratch folder. A test
// never names a node of the machine's /dev to the code under test: the suite
// runs as root in CI, and a regression that replaced or removed the node it
// was given would damage the machine for everything else running on it.
#pragma once

#include <filesystem>
#include <string>

namespace mova::test {

// A character device with the numbers of /dev/full (1, 7): it opens, and
// refuses every write with ENOSPC. Returns "" once made, or why it could not
// be (making a device node needs root), for the caller's skip message.
std::string make_full_device(const std::filesystem::path& path);

// A named pipe: not a regular file, and made without privileges.
std::string make_fifo(const std::filesystem::path& path);

}  // namespace mova::test
