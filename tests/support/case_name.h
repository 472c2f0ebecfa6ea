// Names parameterised test cases after the case's own name field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace mova::test {

struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& case_info) const {
    return case_info.param.name;
  }
};

}  // namespace mova::test
