#include "c509/config_word.h"

namespace mova::c509 {

void print_config_word(Console& console, std::span<const ConfigField> fields, std::uint16_t word) {
  console.put_line(tr("    Cnfiguration word"));
  for (const ConfigField& field : fields) {
    for (const ConfigChoice& choice : field.choices) {
      if ((word & field.mask) == choice.bits) console.put_line(choice.shown);
    }
  }
}

}  // namespace mova::c509
