#include "c509/run_options.h"

#include <array>
#include <iterator>
#include <string>

#include "c509/chip_table.h"
#include "core/hex_digit.h"
#include "core/messages.h"
#include "core/option_rules.h"
#include "core/part_option.h"

namespace mova::c509 {

std::int16_t parse_cal_value(std::string_view argument, Console& console) {
  const std::string_view digits = argument.size() > 2 ? argument.substr(2) : std::string_view{};
  if (digits.empty()) {
    console.put_line(tr("Ｃオプションに値が有りません"));
    return -1;
  }
  int value = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int digit = hex_digit_value(digits[i]);
    if (digit < 0) {
      console.put_line(tr("Ｃオプションに１６進数値以外が有ります"));
      return -1;
    }
    // A fourth digit is refused, which keeps the value within 0xFFF: it fits std::int16_t and
    // cannot be mistaken for the -1 of a refusal. For /c0C8 the value goes 0, 12, 200 (0x0C8).
    if (i == 3) {
      console.put_line(tr("Ｃオプションの値の桁が多すぎます"));
      return -1;
    }
    value = value * 16 + digit;
  }
  return static_cast<std::int16_t>(value);
}

namespace {

constexpr auto part_names = part_names_of(chip_rows);

}  // namespace

bool take_option(std::string_view argument, RunOptions& options, Console& console) {
  // /b, /c, /d, /e, /r and /v each choose the run's one operation.
  const bool operation_set = options.opt_cal_value || options.opt_show_cal ||
                             options.opt_blank_check || options.opt_read || options.opt_verify ||
                             options.opt_erase;
  const char letter = option_letter(argument);
  if (letter == part_option_letter) {
    // One chip per run, by /8 or by /p.
    return take_part_option(argument, part_names, options.part || options.opt_c508, options.part,
                            console);
  }
  const OptionRule rules[] = {
      {'8', &options.opt_c508, options.opt_c508 || options.part.has_value(),
       tr_noop("８オプションが重複しています！")},
      {'b', &options.opt_erase, operation_set, tr_noop("Ｂオプションが重複しています！")},
      {'c', &options.opt_cal_value, operation_set, tr_noop("Ｃオプションが重複しています！")},
      {'d', &options.opt_show_cal, operation_set, tr_noop("Ｄオプションが重複しています！")},
      {'e', &options.opt_blank_check, operation_set, tr_noop("ｅオプションが重複しています！")},
      {'r', &options.opt_read, operation_set, tr_noop("ｒオプションが重複しています！")},
      {'v', &options.opt_verify, operation_set, tr_noop("ｖオプションが重複しています！")},
      {'t', &options.opt_timer_test, false, ""},
  };
  if (!apply_option(letter, rules, console)) return false;
  if (letter != 'c') return true;
  // The value is parsed only once /c has been accepted.
  const std::int16_t value = parse_cal_value(argument, console);
  if (value < 0) return false;
  options.cal_value = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace mova::c509
