// The keys of the simulated programmer, as MOVA_PORT=sim:... gives them:
// the chip model, its image file and options, and the programmer's flags.
// Any tool that builds a simulated programmer takes the same keys.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/programmer.h"

namespace mova::sim {

struct ProgrammerKey {
  std::string name;
  std::optional<std::string> value;  // none for a bare flag
};

// Splits "key=value,flag,..." into its keys; an empty text has none. Returns
// nothing and sets error (one phrase, as "has a malformed key 'x'") when a
// key is malformed or repeated; which keys are known is open_programmer's
// business.
std::optional<std::vector<ProgrammerKey>> parse_programmer_keys(std::string_view text,
                                                                std::string& error);

// The chip image the keys name, which the programmer writes back at its
// close; none without image=.
std::optional<std::string> image_file(const std::vector<ProgrammerKey>& keys);

// Builds the programmer the keys describe, its chip loaded from the image
// file when one is named. strict_stop is called at the first violation of a
// strict run (see ProgrammerOptions). Returns nullptr and sets error to one
// sentence when a key is unknown or wrong, or the image cannot be used
// (a read-only one by a run that may change the chip, see ImageUse).
std::unique_ptr<Programmer> open_programmer(const std::vector<ProgrammerKey>& keys,
                                            std::function<void()> strict_stop, std::string& error,
                                            ImageUse use = ImageUse::may_change);

}  // namespace mova::sim
