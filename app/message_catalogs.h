// Where the programs find their translation catalogs.
#pragma once

#include <string>

namespace mova {

// The catalog directory for a program at `executable`: "locale" beside it
// in a build tree, else the install prefix's locale directory, found from
// the program's own directory so that an installed tree can be moved (a
// --prefix given at install time, a package). The first that holds the
// English catalog wins; without one, the locale directory of the prefix the
// build was configured for.
std::string message_catalog_directory(const std::string& executable);

// Opens the catalogs for this process (its executable from /proc/self/exe).
void open_message_catalogs();

}  // namespace mova
