// The configuration-word dialog that both programs run when a HEX file
// leaves the word out: numbered questions, the composed word shown
// decoded, then a confirmation. Each program gives its questions, their bit
// layout and its decoded display.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "core/console.h"

namespace mova {

struct ConfigQuestion {
  std::string_view lead;  // printed just before the prompt; may be empty
  std::string_view prompt;
  // The bits that answers 0, 1, 2, ... set; answers from `choices` up make the
  // pass invalid, negative answers count as 0.
  std::array<std::uint16_t, 8> bits;
  int choices;
};

// Asks the questions until a pass is valid and confirmed with 1, and returns
// the word as composed from the answers. An answer that is not a number makes
// its pass invalid; the end of input at any prompt ends the dialog with no word.
std::optional<std::uint16_t> ask_config_word(
    Console& console, std::span<const ConfigQuestion> questions,
    const std::function<void(Console&, std::uint16_t)>& print_config_word);

}  // namespace mova
