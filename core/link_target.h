// The file a chain of symbolic links ends at. Files that are replaced whole
// (a new file renamed over the name) are written at the link's target, so
// that the link stays a link and the file it names is the one that changes.
#pragma once

#include <string>

namespace mova {

// The last name of the chain, relative links taken from the directory of
// the link that holds them; a name that is no link comes back as it is, and
// so does the last link reached after 40 hops (a loop). The target need not
// exist.
std::string follow_links(std::string path);

}  // namespace mova
