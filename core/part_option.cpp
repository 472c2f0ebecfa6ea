#include "core/part_option.h"

#include <cctype>

namespace mova {

namespace {

bool same_folded(std::string_view given, std::string_view name) {
  if (given.size() != name.size()) return false;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(given[i])) != name[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> find_part(std::string_view argument,
                                     std::span<const std::string_view> names) {
  if (argument.size() < 2) return std::nullopt;
  const std::string_view given = argument.substr(2);
  if (given.empty()) return std::nullopt;
  constexpr std::string_view prefix = "pic";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    if (same_folded(given, name)) return i;
    if (name.starts_with(prefix) && same_folded(given, name.substr(prefix.size()))) return i;
  }
  return std::nullopt;
}

}  // namespace mova
