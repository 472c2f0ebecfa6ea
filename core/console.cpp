#include "core/console.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/run_stop.h"

namespace mova {

Answer parse_answer(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])) != 0) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    negative = line[i] == '-';
    ++i;
  }
  if (i >= line.size() || std::isdigit(static_cast<unsigned char>(line[i])) == 0) {
    return Answer{AnswerKind::not_a_number, 0};
  }
  long long value = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) != 0) {
    // Digits past the int range are still consumed but no longer added, so value cannot overflow
    // long long: 99999999999 stops growing at 9999999999 and is clamped to INT_MAX below.
    if (value <= INT_MAX) value = value * 10 + (line[i] - '0');
    ++i;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return Answer{AnswerKind::number, static_cast<int>(value)};
}

Console::Console(int out_fd, int in_fd, Encoding encoding)
    : out_fd_(out_fd), in_fd_(in_fd), encoding_(encoding), out_is_terminal_(isatty(out_fd) == 1) {
  if (encoding_ == Encoding::shift_jis) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      // Without a converter encode passes UTF-8 through, so encoding_ is changed to match what is
      // really written.
      encoding_ = Encoding::utf8;
    } else {
      converter_ = cd;
    }
  }
}

Console::~Console() {
  // An exception leaving a destructor would terminate the program, so a RunStop raised while
  // flushing is held here.
  try {
    flush();
  } catch (const RunStop&) {
    // A closed output at the very end: nothing is left to tell.
  }
  if (converter_ != nullptr) iconv_close(static_cast<iconv_t>(converter_));
}

Console::Encoding Console::encoding_from_locale() {
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  // A copy is needed because a later setlocale call may overwrite the string behind the returned
  // pointer.
  std::string saved = previous != nullptr ? previous : "C";
  Encoding result = Encoding::utf8;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    std::string codeset = nl_langinfo(CODESET);
    for (char& c : codeset) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (codeset == "SHIFT_JIS" || codeset == "SHIFT-JIS" || codeset == "SJIS" ||
        codeset == "CP932" || codeset == "WINDOWS-31J" || codeset == "MS_KANJI") {
      result = Encoding::shift_jis;
    }
  }
  // The environment's locale was set just to read its codeset; the program goes on under the one
  // it had.
  std::setlocale(LC_CTYPE, saved.c_str());
  return result;
}

void Console::print_native(std::string_view bytes) {
  pending_.append(bytes);
  if (out_is_terminal_ || pending_.size() >= 8192) flush();
}

void Console::encode(std::string_view text, std::string& out) const {
  if (converter_ == nullptr) {
    out.append(text);
    return;
  }
  auto cd = static_cast<iconv_t>(converter_);
  std::vector<char> in(text.begin(), text.end());
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  while (in_left > 0) {
    char buffer[512];
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    // E2BIG means that buffer is full, and the loop carries on with the rest. For other errors one
    // input byte is skipped, so the loop still reaches its end.
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A character without a Shift_JIS form: show '?' and go on.
      out.push_back('?');
      ++in_ptr;
      --in_left;
    }
  }
}

std::string Console::encoded(std::string_view text) const {
  std::string out;
  encode(text, out);
  return out;
}

void Console::print(std::string_view text) {
  encode(text, pending_);
  // Progress lines end in a carriage return: show each one as it comes, on a
  // terminal and through a pipe alike.
  if (out_is_terminal_ || pending_.size() >= 8192 ||
      text.find_first_of("\r\n") != std::string_view::npos) {
    flush();
  }
}

void Console::put_line(std::string_view text) {
  print(text);
  print("\n");
}

void Console::format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vformat(fmt, args);
  va_end(args);
}

void Console::vformat(const char* fmt, va_list args) {
  // Longer text is cut at 1023 bytes. vsnprintf returns the uncut length, so the view is limited
  // to what the buffer holds.
  char buffer[1024];
  const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
  if (n > 0)
    print(std::string_view(buffer, static_cast<std::size_t>(n) < sizeof buffer
                                       ? static_cast<std::size_t>(n)
                                       : sizeof buffer - 1));
}

void Console::write_out(std::string_view bytes) {
  if (write_error_ != 0 || bytes.empty()) return;
  last_written_ = bytes.back();
  while (!bytes.empty()) {
    const ssize_t n = ::write(out_fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        stop_if_signalled();
        continue;
      }
      write_error_ = errno;
      // A closed pipe has raised SIGPIPE, unless it is ignored; the entry
      // tells any other failure once the run is over.
      stop_if_signalled();
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Console::end_progress_line() {
  // Pending bytes go out first, because last_written_ covers just what has reached write_out.
  flush();
  if (last_written_ == '\r') write_out("\n");
}

void Console::end_run() {
  try {
    if (out_is_terminal_) {
      end_progress_line();
    } else {
      flush();
    }
  } catch (const RunStop&) {
    // A signal at the very end: the run's status is already decided.
  }
}

void Console::flush() {
  if (pending_.empty()) return;
  std::string bytes;
  // pending_ is emptied before writing, so a RunStop from write_out does not leave the same bytes
  // for the destructor to write again.
  bytes.swap(pending_);
  write_out(bytes);
}

bool Console::read_line(std::string& line) {
  line.clear();
  // One read may bring several lines; what follows the newline stays in input_ for the next call.
  // A last line without a newline is returned once, and after that the result is false.
  while (true) {
    const std::size_t newline = input_.find('\n');
    if (newline != std::string::npos) {
      line = input_.substr(0, newline);
      input_.erase(0, newline + 1);
      return true;
    }
    if (input_ended_) {
      if (input_.empty()) return false;
      line.swap(input_);
      input_.clear();
      return true;
    }
    char buffer[256];
    const ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      stop_if_signalled();
      continue;
    }
    // A read error other than an interruption counts as the end of input.
    if (n <= 0) {
      input_ended_ = true;
    } else {
      input_.append(buffer, static_cast<std::size_t>(n));
    }
  }
}

Answer Console::read_answer() {
  flush();
  std::string line;
  if (!read_line(line)) return Answer{AnswerKind::end_of_input, 0};
  return parse_answer(line);
}

}  // namespace mova
