#include "f84/config_dialog.h"

#include <string_view>
#include <vector>

#include "core/config_questions.h"
#include "core/messages.h"

namespace mova::f84 {

namespace {

// The bits of the fields the dialog does not ask, and of the unused ones.
std::uint16_t preset_bits(const ChipRow& chip) {
  std::uint16_t bits = chip.config_unused_bits;
  for (const ConfigField& field : chip.config_fields) {
    if (field.question.empty()) bits = static_cast<std::uint16_t>(bits | field.preset);
  }
  return bits;
}

}  // namespace

int config_dialog(Console& console, ProgramImage& image, const DeviceLimits& limits,
                  const ChipRow& chip) {
  std::vector<ConfigQuestion> questions;
  for (const ConfigField& field : chip.config_fields) {
    if (field.question.empty()) continue;
    ConfigQuestion question{.lead = "", .prompt = field.question, .bits = {}, .choices = 0};
    for (const ConfigChoice& choice : field.choices) {
      question.bits.at(static_cast<std::size_t>(question.choices++)) = choice.bits;
    }
    questions.push_back(question);
  }
  const std::uint16_t presets = preset_bits(chip);
  const auto word = ask_config_word(console, questions, [&](Console& out, std::uint16_t w) {
    print_config_word(out, static_cast<std::uint16_t>(w | presets), chip);
  });
  if (!word) return 1;
  image.config_cells[limits.config_word_address - chip.config().base] =
      static_cast<std::uint16_t>(*word | presets);
  if (image.config_end < limits.config_word_address) image.config_end = limits.config_word_address;
  image.has_config_word = true;
  image.has_config = true;
  return 0;
}

void print_config_word(Console& console, std::uint16_t word, const ChipRow& chip) {
  console.put_line(tr("    Cnfiguration word"));
  for (const ConfigField& field : chip.config_fields) {
    console.put_line(field.shown_for(word).shown);
  }
  console.put_line("");
}

}  // namespace mova::f84
