// Whether the preloaded library will load into the command at all: a
// statically linked program, one of another word size or machine, or one
// with another dynamic loader never sees the virtual port.
#pragma once

#include <optional>
#include <string>

namespace mova::vport {

// Why the program that runs for this command name (found on PATH as exec
// finds it) cannot take the preloaded library, or nothing when it can or
// when that cannot be known (a script, a name not found).
std::optional<std::string> why_port_unseen(const std::string& command);

}  // namespace mova::vport
