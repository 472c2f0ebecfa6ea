#include "core/settings.h"

#include "core/messages.h"

namespace mova {

std::uint16_t decimal_value(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<std::uint32_t>(c - '0');
  return static_cast<std::uint16_t>(value > 65535 ? 65535 : value);
}

int read_calibration(std::FILE* settings_stream, LineBuffer& buffer, Console& console,
                     LineRecord& line_record, bool& abort_flag) {
  read_text_line(settings_stream, buffer, console, abort_flag);
  if (abort_flag) return 1;
  char digits[5];
  std::size_t gathered = 0;
  for (const char* p = buffer.text; *p != '\0' && gathered < 5; ++p) {
    const char c = *p;
    const bool started = gathered > 0;
    if ((c >= '1' && c <= '9') || (c == '0' && started)) {
      digits[gathered++] = c;
    } else if (started) {
      break;
    }
  }
  if (gathered == 0) return 1;
  const std::uint16_t timer_base = decimal_value(std::string_view(digits, gathered));
  // TRANSLATORS: the bracket lines up with that of the data file's line.
  console.format(tr("タイマー基準値 ------ [ %5u ]\n"), static_cast<unsigned>(timer_base));
  line_record.unit_delay_count = timer_base;
  line_record.bit_delay_count =
      static_cast<std::int16_t>(timer_base < 10 ? 1 : timer_base / 10);
  return 0;
}

}  // namespace mova
