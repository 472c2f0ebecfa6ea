#include "core/format_conversions.h"

#include <optional>
#include <string>

namespace mova {

namespace {

constexpr std::string_view flag_chars = "-+ #0'I";
constexpr std::string_view digits = "0123456789";

// The argument a conversion letter takes, by the type va_arg reads it as:
// d and i alike, the unsigned forms alike, the floating forms alike.
char argument_kind(char conversion) {
  switch (conversion) {
    case 'd':
    case 'i':
      return 'd';
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return 'u';
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return 'f';
    case 'c':
    case 's':
    case 'p':
      return conversion;
    case 'm':  // glibc: the text of errno, no argument
      return 'm';
    default:
      return '\0';
  }
}

// One letter per argument (or per %m), the length modifier before it;
// nullopt for anything that is not a plain, safe conversion.
std::optional<std::string> argument_list(std::string_view text) {
  std::string list;
  std::size_t i = 0;
  while ((i = text.find('%', i)) != std::string_view::npos) {
    ++i;
    if (i < text.size() && text[i] == '%') {
      ++i;
      continue;
    }
    while (i < text.size() && flag_chars.find(text[i]) != std::string_view::npos) ++i;
    const auto width_or_precision = [&] {
      if (i < text.size() && text[i] == '*') {
        list += "*;";
        ++i;
        return;
      }
      while (i < text.size() && digits.find(text[i]) != std::string_view::npos) ++i;
    };
    width_or_precision();
    if (i < text.size() && text[i] == '$') return std::nullopt;
    if (i < text.size() && text[i] == '.') {
      ++i;
      width_or_precision();
    }
    const std::size_t length_start = i;
    while (i < text.size() && std::string_view("hlLqjzZt").find(text[i]) != std::string_view::npos) {
      ++i;
    }
    if (i >= text.size() || i - length_start > 2) return std::nullopt;
    const char kind = argument_kind(text[i]);
    if (kind == '\0') return std::nullopt;
    list.append(text.substr(length_start, i - length_start));
    list += kind;
    list += ';';
    ++i;
  }
  return list;
}

}  // namespace

bool same_conversions(std::string_view original, std::string_view translation) {
  const std::optional<std::string> expected = argument_list(original);
  if (!expected) return translation.find('%') == std::string_view::npos;
  const std::optional<std::string> given = argument_list(translation);
  return given && *given == *expected;
}

}  // namespace mova
