// The configuration word of a 14-bit part as its chip row lays it out: the
// fields, the values each can take with the line that shows it, the
// question that asks for it, and the bits a field takes when it is not
// asked.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace mova::f84 {

struct ConfigChoice {
  std::uint16_t bits;
  std::string_view shown;  // the line of the decoded word
};

struct ConfigField {
  std::uint16_t mask;
  // The dialog's question, whose answer n takes choices[n]; empty for a
  // field the dialog does not ask, which takes `preset`.
  std::string_view question;
  std::span<const ConfigChoice> choices;
  std::uint16_t preset = 0;

  // The choice a word holds; bits that match none of them (a partly
  // cleared code-protect field) show as the last choice.
  constexpr const ConfigChoice& shown_for(std::uint16_t word) const {
    for (const ConfigChoice& choice : choices) {
      if ((word & mask) == choice.bits) return choice;
    }
    return choices.back();
  }
};

}  // namespace mova::f84
