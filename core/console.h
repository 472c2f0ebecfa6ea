// The console of both programs: every message, prompt and progress line goes
// through here.
//
// The texts are kept as UTF-8. They are written as UTF-8, or converted to
// Shift_JIS (CP932) when the locale's codeset asks for it, as on the console
// the programs were made for.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace mova {

enum class AnswerKind { number, not_a_number, end_of_input };

struct Answer {
  AnswerKind kind = AnswerKind::end_of_input;
  int value = 0;
  bool is(int wanted) const { return kind == AnswerKind::number && value == wanted; }
};

// Takes a decimal number from the start of a line as "%d" would: leading
// blanks, an optional sign, digits. Values beyond int are clamped.
Answer parse_answer(std::string_view line);

class Console {
 public:
  enum class Encoding { utf8, shift_jis };

  Console(int out_fd, int in_fd, Encoding encoding);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Encoding encoding() const { return encoding_; }
  // The encoding that the current locale (LC_CTYPE from the environment) asks for.
  static Encoding encoding_from_locale();

  // Writes the text exactly.
  void print(std::string_view text);
  // Writes bytes that are already in the console's encoding (a file name
  // from the command line) without converting them.
  void print_native(std::string_view bytes);
  // The UTF-8 text in the console's encoding, for a line that goes elsewhere
  // (stderr) but to the same terminal.
  std::string encoded(std::string_view text) const;
  // Writes the text and a line end, as the C library's puts does.
  void put_line(std::string_view text);
  // printf-style; the format and its arguments are UTF-8.
  void format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void vformat(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
  // Flushes what was printed (a prompt), then reads one line of input.
  Answer read_answer();
  void flush();
  // Ends a progress line (one left open by its carriage return) so that what
  // follows, on this console or on stderr, starts on a line of its own.
  void end_progress_line();
  // At the end of a run: on a terminal, ends a progress line left open, so
  // that the shell's prompt does not land on it. A file or a pipe gets the
  // output exactly as printed.
  void end_run();
  // The errno of the first failed write, or 0. After a failure nothing more
  // is written: a full disk takes no more and a broken pipe has no reader.
  int write_error() const { return write_error_; }

 private:
  void write_out(std::string_view bytes);
  void encode(std::string_view text, std::string& out) const;
  bool read_line(std::string& line);

  int out_fd_;
  int in_fd_;
  Encoding encoding_;
  bool out_is_terminal_;
  void* converter_ = nullptr;  // iconv_t when converting
  std::string pending_;
  std::string input_;  // bytes read but not yet used
  bool input_ended_ = false;
  char last_written_ = '\n';
  int write_error_ = 0;
};

}  // namespace mova
