#include "f84/run_options.h"

#include "core/messages.h"
#include "core/option_rules.h"
#include "core/part_option.h"
#include "f84/chip_table.h"

namespace mova::f84 {

namespace {

constexpr auto part_names = part_names_of(chip_rows);

}  // namespace

bool take_option(std::string_view argument, RunOptions& options, Console& console) {
  const bool operation_set = options.opt_erase || options.opt_read || options.opt_verify;
  const bool mode_set = options.opt_f84a || options.opt_c84 || options.part.has_value();
  const char letter = option_letter(argument);
  if (letter == part_option_letter) {
    return take_part_option(argument, part_names, mode_set, options.part, console);
  }
  const OptionRule rules[] = {
      {'a', &options.opt_f84a, mode_set, tr_noop("Ａオプションが重複しています！")},
      {'c', &options.opt_c84, mode_set, tr_noop("Ｃオプションが重複しています！")},
      {'e', &options.opt_erase, operation_set, tr_noop("ｅオプションが重複しています！")},
      {'r', &options.opt_read, operation_set, tr_noop("ｒオプションが重複しています！")},
      {'v', &options.opt_verify, operation_set, tr_noop("ｖオプションが重複しています！")},
      {'t', &options.opt_timer_test, false, ""},
  };
  return apply_option(letter, rules, console);
}

}  // namespace mova::f84
