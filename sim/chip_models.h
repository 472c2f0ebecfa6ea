// The chips the simulated socket can hold, by the names chip= takes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/pic12.h"
#include "sim/pic14.h"
#include "sim/serial_chip.h"

namespace mova::sim {

// Faults and properties of one simulated chip, as the MOVA_PORT keys give them.
struct ChipOptions {
  std::optional<std::uint16_t> osccal = {};        // 12-bit parts: calibration word of a new chip
  std::optional<unsigned> pulses = {};             // 12-bit parts: pulses a word needs
  std::optional<std::uint32_t> fail_address = {};  // the cell that never takes a write
};

// The rows of the two families.
std::span<const Pic14Model> pic14_model_rows();
std::span<const Pic12Model> pic12_model_rows();

// Every model's name, the 14-bit rows' then the 12-bit rows', in their
// order: the one list that the simulator's messages, mova-vport's --help and
// the documents' lists of models follow.
std::vector<std::string_view> chip_model_names();
// "pic16f84, pic16f84a, ...": the names of chip_model_names(), for messages.
std::string chip_model_list();
bool is_chip_model(std::string_view name);

// A new blank chip of the named model, or nullptr and a sentence in error
// when an option does not fit the model.
std::unique_ptr<SerialChip> make_chip(std::string_view name, const ChipOptions& options,
                                      std::string& error);

}  // namespace mova::sim
