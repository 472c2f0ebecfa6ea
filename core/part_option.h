// A chip chosen by its part name on the command line: "/p" followed by the
// name the usage screen lists, with or without its "pic" prefix, in any
// case ("/p16f628a", "/pPIC16F628A"). One option serves every chip a
// program knows, so a new chip needs no new letter.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "core/console.h"

namespace mova {

inline constexpr char part_option_letter = 'p';

// The index in `names` (each a lower-case "pic..." name) of the part that a
// "/p..." argument names, or nothing when it names none of them.
std::optional<std::size_t> find_part(std::string_view argument,
                                     std::span<const std::string_view> names);

// The part names of a program's chip rows, in the rows' order.
template <typename Row, std::size_t n>
constexpr std::array<std::string_view, n> part_names_of(const Row* const (&rows)[n]) {
  std::array<std::string_view, n> names{};
  for (std::size_t i = 0; i < n; ++i) names[i] = rows[i]->name;
  return names;
}

// Takes a "/p..." argument: the index of the part it names goes into
// `part`. Refused with a message when a chip is chosen already (`chosen`: a
// /p before it, or a program's own chip letter), or when it names no part
// (the message lists them).
bool take_part_option(std::string_view argument, std::span<const std::string_view> names,
                      bool chosen, std::optional<std::size_t>& part, Console& console);

}  // namespace mova
