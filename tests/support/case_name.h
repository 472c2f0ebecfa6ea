// Names parameterised test cases after the case's own name field, in the
// test list and in every failure message.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

namespace mova::test {

struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& case_info) const {
    return case_info.param.name;
  }
};

// A case run in both languages, as (case, english): its name and _ja or _en.
struct CaseInLanguageName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<std::tuple<Case, bool>>& case_info) const {
    return std::get<0>(case_info.param).name + (std::get<1>(case_info.param) ? "_en" : "_ja");
  }
};

// GoogleTest prints a case through PrintTo, found by argument-dependent
// lookup: a test file brings this one into the namespace of its cases with
// `using test::PrintTo;`, and a case then prints as its name instead of its
// bytes.
template <class Case>
  requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

}  // namespace mova::test
