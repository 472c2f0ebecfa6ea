// The command line of mova509, as parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/console.h"
#include "core/file_name.h"

namespace mova::c509 {

struct RunOptions : FileArgument {
  bool opt_c508 = false;       // /8: PIC12C508, program memory ends at 0x1FF
  bool opt_cal_value = false;  // /cXXX: write cal_value as the calibration word
  std::uint16_t cal_value = 0;
  bool opt_show_cal = false;     // /d
  bool opt_blank_check = false;  // /e
  bool opt_read = false;         // /r
  bool opt_verify = false;       // /v
  bool opt_timer_test = false;   // /t
  bool opt_erase = false;        // /b: a flash part erased whole
  // /p<part>: the chip_rows index of the part named.
  std::optional<std::size_t> part = std::nullopt;
};

// The value of a /cXXX argument (the whole argument, "/c" included): one to
// three hexadecimal digits of either case, 0x000 to 0xFFF. Returns -1 after
// printing why the value is refused.
std::int16_t parse_cal_value(std::string_view argument, Console& console);

// One option argument ("/x..."): sets its flag, or prints why it is refused
// and returns false.
bool take_option(std::string_view argument, RunOptions& options, Console& console);

}  // namespace mova::c509
