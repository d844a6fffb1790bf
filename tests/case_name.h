// Names each table case after its `name` field. CTest takes the GoogleTest names as
// they are (mirel_add_gtest), so a case is called the same in every build and
// `ctest -R` or --gtest_filter can pick it out.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace mirel {

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& testCase) const {
        return std::string(testCase.param.name);
    }
};

}  // namespace mirel
