// Turning a file-name argument into the HEX file name: 8.3 names in the
// current directory, ".hex" added to a name without an extension.
#pragma once

#include <string>
#include <string_view>

#include "core/console.h"

namespace mova {

struct FileArgument {
  bool has_file_name = false;
  std::string file_name;  // at most 13 characters
};

// Applies the file-name rules to one argument and prints each fault's
// message. Returns false when a message was printed.
bool take_file_name(std::string_view argument, FileArgument& file, Console& console);

}  // namespace mova
