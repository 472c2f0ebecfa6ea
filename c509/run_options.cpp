#include "c509/run_options.h"

#include <cctype>

namespace mova::c509 {

namespace {

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int16_t parse_cal_value(std::string_view argument, Console& console) {
  const std::string_view digits = argument.size() > 2 ? argument.substr(2) : std::string_view{};
  if (digits.empty()) {
    console.put_line("Ｃオプションに値が有りません");
    return -1;
  }
  int value = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int digit = hex_digit_value(digits[i]);
    if (digit < 0) {
      console.put_line("Ｃオプションに１６進数値以外が有ります");
      return -1;
    }
    if (i == 3) {
      console.put_line("Ｃオプションの値の桁が多すぎます");
      return -1;
    }
    value = value * 16 + digit;
  }
  return static_cast<std::int16_t>(value);
}

bool take_option(std::string_view argument, RunOptions& options, Console& console) {
  const char letter = argument.size() >= 2
                          ? static_cast<char>(std::tolower(static_cast<unsigned char>(argument[1])))
                          : '\0';
  // /c, /d, /e, /r and /v each choose the run's one operation.
  const bool operation_set = options.opt_cal_value || options.opt_show_cal ||
                             options.opt_blank_check || options.opt_read || options.opt_verify;
  auto refuse = [&](std::string_view message) {
    console.put_line(message);
    return false;
  };
  switch (letter) {
    case '8':
      if (options.opt_c508) return refuse("８オプションが重複しています！");
      options.opt_c508 = true;
      return true;
    case 'c': {
      if (operation_set) return refuse("Ｃオプションが重複しています！");
      options.opt_cal_value = true;
      const std::int16_t value = parse_cal_value(argument, console);
      if (value < 0) return false;
      options.cal_value = static_cast<std::uint16_t>(value);
      return true;
    }
    case 'd':
      if (operation_set) return refuse("Ｄオプションが重複しています！");
      options.opt_show_cal = true;
      return true;
    case 'e':
      if (operation_set) return refuse("ｅオプションが重複しています！");
      options.opt_blank_check = true;
      return true;
    case 'r':
      if (operation_set) return refuse("ｒオプションが重複しています！");
      options.opt_read = true;
      return true;
    case 'v':
      if (operation_set) return refuse("ｖオプションが重複しています！");
      options.opt_verify = true;
      return true;
    case 't':
      options.opt_timer_test = true;
      return true;
    default:
      return refuse("無効なオプションが有ります！");
  }
}

}  // namespace mova::c509
