// Fuzz target: arbitrary bytes as a file read by the line reader, line after
// line as the HEX loader reads it, and then as mova.ini by read_calibration.
#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/console.h"
#include "core/line_port.h"
#include "core/settings.h"
#include "core/text_line.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

mova::Console& quiet_console() {
  static const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  static mova::Console console(null_fd, null_fd, mova::Console::Encoding::utf8);
  return console;
}

std::FILE* open_bytes(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::fopen("/dev/null", "rb");
  return fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mova::Console& console = quiet_console();
  std::FILE* file = open_bytes(data, size);
  if (file == nullptr) return 0;

  mova::LineBuffer buffer;
  bool abort_flag = false;
  std::size_t lines = 0;
  while (true) {
    const unsigned n = mova::read_text_line(file, buffer, console, abort_flag);
    check(n <= mova::LineBuffer::capacity + 1);
    if (!abort_flag) check(buffer.text[n] == '\0');
    // Every line but an empty last one consumes at least one byte.
    check(++lines <= size + 1);
    if (abort_flag || std::feof(file) != 0) break;
  }

  std::rewind(file);
  mova::LineRecord line_record;
  abort_flag = false;
  const int taken = mova::read_calibration(file, buffer, console, line_record, abort_flag);
  if (taken == 0) {
    check(line_record.unit_delay_count >= 1);
    check(line_record.bit_delay_count >= 1);
    check(line_record.bit_delay_count ==
          (line_record.unit_delay_count < 10 ? 1 : line_record.unit_delay_count / 10));
  } else {
    check(line_record.unit_delay_count == 200 && line_record.bit_delay_count == 20);
  }
  std::fclose(file);
  return 0;
}
