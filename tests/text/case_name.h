// Names each table-driven case after its `name` field, so failures say which row.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace mirel {

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& testCase) const {
        return testCase.param.name;
    }
};

}  // namespace mirel
