// What the kernel keeps from the command: mova-vport and everything it
// starts run in a world where no device node opens but a few harmless ones
// and the pseudo-terminals, whatever route a program takes to it (a raw
// system call, io_uring, a static program, a child without the preloaded
// library). The preloaded library still answers for the virtual port itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mova::vport {

// Confines this process, and so every process it starts, for the rest of
// its life. Must run while the process has a single thread. Returns the
// notes that tell which guard is left where the kernel or the user's rights
// lack a mechanism; none when every guard holds.
std::vector<std::string> confine_to_bench();

// How the note begins when the kernel closes no device node at all.
inline constexpr std::string_view no_kernel_guard =
    "note: the kernel cannot close the device nodes to the command here";

}  // namespace mova::vport
