#include "core/printable_text.h"

namespace mova {

namespace {

constexpr std::string_view cut_mark = "...";

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool is_utf8_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string printable_text(std::string_view bytes, std::size_t longest) {
  if (bytes.size() > longest && longest > cut_mark.size()) {
    std::size_t keep = longest - cut_mark.size();
    while (keep > 0 && is_utf8_continuation(static_cast<unsigned char>(bytes[keep]))) --keep;
    std::string text = printable_text(bytes.substr(0, keep), longest);
    text += cut_mark;
    return text;
  }
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) text.push_back(is_control(static_cast<unsigned char>(c)) ? '?' : c);
  return text;
}

}  // namespace mova
