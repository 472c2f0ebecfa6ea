#include "core/settings.h"

#include <cerrno>
#include <cstring>

#include "core/messages.h"
#include "core/stderr_notice.h"

namespace mova {

namespace {
// 0.1 ms in delay-loop iterations of 1 us.
constexpr std::uint16_t right_timer_base = 100;
}  // namespace

std::uint16_t decimal_value(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<std::uint32_t>(c - '0');
  return static_cast<std::uint16_t>(value > 65535 ? 65535 : value);
}

namespace {

// Why the first line could not be read. A file saved as UTF-16 has a NUL
// after every ASCII character, so its CR is followed by a NUL, not by LF.
void tell_unreadable_line(Console& console, std::FILE* stream, std::string_view line) {
  StderrNotice notice(console);
  notice.text("mova.ini: ");
  if (std::ferror(stream) != 0) {
    notice.format(tr("ファイルが読めません（%s）"), std::strerror(errno));
  } else if (line.size() > LineBuffer::capacity) {
    notice.text(tr("１行目が２５４文字より長いです"));
  } else if (line.find('\0') != std::string_view::npos || line.starts_with("\xFF\xFE") ||
             line.starts_with("\xFE\xFF")) {
    notice.text(
        tr("ＵＴＦ－１６で保存されたファイルです。ＡＳＣＩＩのテキスト（例えば 100 と"
           "ＣＲ ＬＦ）で保存してください"));
  } else {
    notice.text(
        tr("１行目の終わりのＣＲの後にＬＦが有りません（行の終わりはＣＲ ＬＦかＬＦです）"));
  }
}

}  // namespace

CalibrationLine read_calibration_line(std::FILE* settings_stream, LineBuffer& buffer,
                                      Console& console, bool& abort_flag) {
  const unsigned n = read_text_line(settings_stream, buffer, console, abort_flag);
  if (abort_flag) {
    tell_unreadable_line(console, settings_stream, std::string_view(buffer.text, n));
    return {};
  }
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
  if (gathered == 0) return {};
  return {true, decimal_value(std::string_view(digits, gathered))};
}

int apply_calibration(const CalibrationLine& line, Console& console, LineRecord& line_record) {
  if (!line.has_value) {
    // "abc", an empty line or "0": the run goes on at the defaults, which
    // the user did not choose.
    StderrNotice(console).format(
        tr("警告: mova.ini の１行目に数値が有りません。遅延は既定値（タイマー基準値 %u、"
           "ビット遅延 %d）のままです。Linux では 100 が正しい値です"),
        static_cast<unsigned>(line_record.unit_delay_count), line_record.bit_delay_count);
    return 1;
  }
  const std::uint16_t timer_base = line.timer_base;
  // TRANSLATORS: the bracket lines up with that of the data file's line.
  console.format(tr("タイマー基準値 ------ [ %5u ]\n"), static_cast<unsigned>(timer_base));
  // One iteration lasts 1 us here (the pacing is on the clock), so a value
  // copied from a slower machine's calibration makes every wait short.
  if (timer_base < right_timer_base) {
    StderrNotice(console).format(
        tr("警告: mova.ini のタイマー基準値 %u は 100 より小さく、どの待ち時間もチップに"
           "要る長さより短くなります。Linux では 100 が正しい値です"),
        static_cast<unsigned>(timer_base));
  }
  line_record.unit_delay_count = timer_base;
  line_record.bit_delay_count = static_cast<std::int16_t>(timer_base < 10 ? 1 : timer_base / 10);
  return 0;
}

int read_calibration(std::FILE* settings_stream, LineBuffer& buffer, Console& console,
                     LineRecord& line_record, bool& abort_flag) {
  const CalibrationLine line = read_calibration_line(settings_stream, buffer, console, abort_flag);
  if (abort_flag) return 1;
  return apply_calibration(line, console, line_record);
}

}  // namespace mova
