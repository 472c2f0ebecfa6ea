// Where mova-vport finds the library it preloads into the command.
#pragma once

#include <string>

namespace mova::vport {

inline constexpr const char* library_name = "libmova-vport.so";

// Installed, the library is in lib/mova/ beside bin/; in the build tree it
// sits next to the program. An empty text when neither holds it.
std::string preload_library_path();

}  // namespace mova::vport
