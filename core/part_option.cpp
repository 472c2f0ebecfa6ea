#include "core/part_option.h"

#include <cctype>
#include <string>

#include "core/messages.h"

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

bool take_part_option(std::string_view argument, std::span<const std::string_view> names,
                      bool chosen, std::optional<std::size_t>& part, Console& console) {
  if (chosen) {
    console.put_line(tr("Ｐオプションが重複しています！"));
    return false;
  }
  part = find_part(argument, names);
  if (part) return true;
  std::string list;
  for (std::string_view name : names) list += (list.empty() ? "" : ", ") + std::string(name);
  console.format(tr("Ｐオプションの品名が有りません（%s のどれかです）！\n"), list.c_str());
  return false;
}

}  // namespace mova
