// The command line of movaf84, as parsed.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/console.h"
#include "core/file_name.h"

namespace mova::f84 {

struct RunOptions : FileArgument {
  bool opt_verify = false;
  bool opt_read = false;
  bool opt_erase = false;
  bool opt_f84a = false;
  bool opt_c84 = false;
  bool opt_timer_test = false;
  // /p<part>: the chip_rows index of the part named.
  std::optional<std::size_t> part = std::nullopt;
};

// One option argument ("/x..."): sets its flag, or prints why it is refused
// and returns false.
bool take_option(std::string_view argument, RunOptions& options, Console& console);

}  // namespace mova::f84
