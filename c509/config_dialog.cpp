#include "c509/config_dialog.h"

#include <vector>

#include "c509/config_word.h"
#include "core/config_questions.h"

namespace mova::c509 {

int config_dialog(C509Run& run) {
  const std::span<const ConfigField> fields = run.chip.config_fields;
  std::vector<ConfigQuestion> questions;
  for (const ConfigField& field : fields) {
    ConfigQuestion question{field.lead, field.question, {}, static_cast<int>(field.choices.size())};
    for (std::size_t i = 0; i < field.choices.size() && i < question.bits.size(); ++i) {
      question.bits[i] = field.choices[i].bits;
    }
    questions.push_back(question);
  }
  const auto word = ask_config_word(run.session.console, questions,
                                    [fields](Console& console, std::uint16_t composed) {
                                      print_config_word(console, fields, composed);
                                    });
  if (!word) return 1;
  run.image.config_word = static_cast<std::uint16_t>(*word | run.chip.config_unused_bits);
  run.image.has_config_word = true;
  return 0;
}

}  // namespace mova::c509
