// The package's name and version, as the build names them.
#pragma once

#include <string_view>

namespace mova {

std::string_view package_name();
std::string_view package_version();

}  // namespace mova
