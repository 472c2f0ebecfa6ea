/*
 * Returns the name and version defined as macros in the package header.
 */
#include "core/version.h"

#include "core/package_version.h"

namespace mova {

std::string_view package_name() { return MOVA_PACKAGE_NAME; }
std::string_view package_version() { return MOVA_PACKAGE_VERSION; }

}  // namespace mova
