// Names each case of a parameterised test after its `name` field.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace pelltest {

struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return info.param.name;
  }
};

}  // namespace pelltest
