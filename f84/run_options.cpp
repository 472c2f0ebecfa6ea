#include "f84/run_options.h"

#include <cctype>

namespace mova::f84 {

bool take_option(std::string_view argument, RunOptions& options, Console& console) {
  const char letter = argument.size() >= 2
                          ? static_cast<char>(std::tolower(static_cast<unsigned char>(argument[1])))
                          : '\0';
  const bool operation_set = options.opt_erase || options.opt_read || options.opt_verify;
  const bool mode_set = options.opt_f84a || options.opt_c84;
  auto refuse = [&](std::string_view message) {
    console.put_line(message);
    return false;
  };
  switch (letter) {
    case 'a':
      if (mode_set) return refuse("Ａオプションが重複しています！");
      options.opt_f84a = true;
      return true;
    case 'c':
      if (mode_set) return refuse("Ｃオプションが重複しています！");
      options.opt_c84 = true;
      return true;
    case 'e':
      if (operation_set) return refuse("ｅオプションが重複しています！");
      options.opt_erase = true;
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

}  // namespace mova::f84
