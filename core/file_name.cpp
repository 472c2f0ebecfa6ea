#include "core/file_name.h"

#include "core/messages.h"
#include "core/printable_text.h"
#include "core/stderr_notice.h"

namespace mova {

namespace {

constexpr std::size_t longest_name = 13;

bool shift_jis_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Whether cutting the argument after `length` bytes keeps every character
// whole. Arguments arrive in the console's encoding; a cut inside a
// character would create a file whose name is not text.
bool cut_is_clean(std::string_view argument, std::size_t length, Console::Encoding encoding) {
  if (length >= argument.size()) return true;
  if (encoding == Console::Encoding::utf8) {
    return (static_cast<unsigned char>(argument[length]) & 0xC0) != 0x80;
  }
  std::size_t at = 0;
  while (at < length) at += shift_jis_lead_byte(static_cast<unsigned char>(argument[at])) ? 2u : 1u;
  return at == length;
}

}  // namespace

bool take_file_name(std::string_view argument, FileArgument& file, Console& console) {
  bool good = true;
  if (file.has_file_name) {
    console.put_line(tr("ファイル名が複数有ります！"));
    good = false;
  }
  file.has_file_name = true;
  const std::size_t dot = argument.find('.');
  const std::size_t base_length = dot == std::string_view::npos ? argument.size() : dot;
  // Files are taken from the current directory only: a path is not a name.
  // An empty name would make a hidden ".hex".
  const char* reason = nullptr;
  if (argument.find('/') != std::string_view::npos) {
    reason = tr_noop("ディレクトリを含む名前です。今のディレクトリのファイルの名前だけを"
                     "書いてください");
  } else if (base_length == 0) {
    reason = tr_noop("拡張子の前に名前が有りません");
  } else if (base_length > 8) {
    reason = tr_noop("拡張子の前が８文字より長い名前です。名前は拡張子の前が８文字まで、"
                     "全体で１３文字までです");
  } else if (dot != std::string_view::npos &&
             !cut_is_clean(argument, longest_name, console.encoding())) {
    reason = tr_noop("１３バイトで切ると文字の途中で切れる名前です");
  }
  if (reason != nullptr) {
    console.put_line(tr("ファイル名に誤りが有ります！"));
    StderrNotice(console).text(printable_text(argument)).text(": ").text(tr(reason));
    return false;
  }
  if (dot != std::string_view::npos) {
    file.file_name = std::string(argument.substr(0, longest_name));
  } else {
    file.file_name = std::string(argument) + ".hex";
  }
  return good;
}

}  // namespace mova
