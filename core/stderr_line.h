// The one shape of every line a part of the system writes on stderr:
// "who: message". Start-up faults, warnings about a file, the serial port's
// and the trace's failures and the simulator's notes all come this way, so a
// user (or a script) reads them all alike, apart from the console's text.
#pragma once

#include <string_view>

namespace mova {

// Writes "who: message\n" and flushes, so that the line stands before any
// console text that follows it.
void say_on_stderr(std::string_view who, std::string_view message);

// The running program's name as the user invoked it, for parts that do not
// know which program they serve.
std::string_view running_program_name();

}  // namespace mova
