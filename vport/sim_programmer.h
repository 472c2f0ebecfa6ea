// The simulated programmer behind the virtual port, built from the same keys
// as MOVA_PORT=sim:, by the simulator's own code.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "port/line_backend.h"
#include "sim/programmer.h"

namespace mova::vport {

// Thrown out of the backend's set_lines at the first violation of a strict run.
struct StrictStop {};

struct SimProgrammer {
  std::unique_ptr<LineBackend> backend;   // what the lines drive
  sim::Programmer* programmer = nullptr;  // the same, for its counts
};

// keys as after "sim:" (chip=...,image=...,strict). Returns no backend and a
// sentence in error when the keys or the image are refused. The programmer's
// lines go to message when it is given, else to stderr.
SimProgrammer make_sim_programmer(const std::string& keys, std::string& error,
                                  std::function<void(const std::string&)> message = {});

}  // namespace mova::vport
