// Exit statuses of both programs.
#pragma once

namespace mova::exit_status {

inline constexpr int completed = 0;     // the run's operation completed
inline constexpr int failed = 1;        // reported failure, mismatch, or declined
inline constexpr int setup_fault = 2;   // usage screen, command line, files, mova.ini
inline constexpr int port_fault = 3;    // the port layer could not start, or failed
inline constexpr int protocol = 4;      // strict simulation found a protocol violation
// 128 + N after signal N.

}  // namespace mova::exit_status
