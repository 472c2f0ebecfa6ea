#include "core/printable_text.h"

namespace mova {

namespace {

constexpr std::string_view ellipsis = "...";

// Where the text kept shows its characters, the cut falls between two
// UTF-8 characters, never inside one.
std::string_view cut_to(std::string_view text, std::size_t longest, bool whole_characters,
                        bool& cut) {
  cut = text.size() > longest;
  if (!cut) return text;
  std::size_t end = longest > ellipsis.size() ? longest - ellipsis.size() : 0;
  while (whole_characters && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    --end;
  }
  return text.substr(0, end);
}

}  // namespace

std::string printable_text(std::string_view text, std::size_t longest) {
  bool cut = false;
  std::string shown;
  for (char c : cut_to(text, longest, false, cut)) shown.push_back(c >= ' ' && c <= '~' ? c : '?');
  if (cut) shown += ellipsis;
  return shown;
}

std::string without_control_bytes(std::string_view text, std::size_t longest) {
  bool cut = false;
  std::string shown;
  for (char c : cut_to(text, longest, true, cut)) {
    const auto byte = static_cast<unsigned char>(c);
    shown.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
  }
  if (cut) shown += ellipsis;
  return shown;
}

}  // namespace mova
