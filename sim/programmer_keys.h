// The keys of the simulated programmer, as MOVA_PORT=sim:... gives them:
// the chip model, its image file and options, and the programmer's flags.
// Any tool that builds a simulated programmer takes the same keys.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/programmer.h"

namespace mova::sim {

struct ProgrammerKey {
  std::string name;
  std::optional<std::string> value;  // none for a bare flag
};

// Builds the programmer the keys describe, its chip loaded from the image
// file when one is named. strict_stop is called at the first violation of a
// strict run (see ProgrammerOptions). Returns nullptr and sets error to one
// sentence when a key is unknown or wrong, or the image cannot be used.
std::unique_ptr<Programmer> open_programmer(const std::vector<ProgrammerKey>& keys,
                                            std::function<void()> strict_stop, std::string& error);

}  // namespace mova::sim
