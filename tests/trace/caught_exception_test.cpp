#include "trace/caught_exception.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "tests/case_name.h"

namespace thrown_here {
struct Fault {};
}  // namespace thrown_here

namespace mirel {
namespace {

struct CaughtCase {
    const char* name;
    void (*thrower)();
    std::string named;
};

class CaughtExceptionTest : public testing::TestWithParam<CaughtCase> {};

TEST_P(CaughtExceptionTest, NamesWhatEndedTheCall) {
    std::string named;
    try {
        GetParam().thrower();
    } catch (...) {
        const CaughtException caught;
        named = caught.Name();
    }
    EXPECT_EQ(named, GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, CaughtExceptionTest,
    testing::ValuesIn(std::initializer_list<CaughtCase>{
        {"OutOfMemory", [] { throw std::bad_alloc(); }, "out of memory"},
        // Derived from std::bad_alloc, but a size no allocation could have, not memory run out.
        {"BadArrayLength", [] { throw std::bad_array_new_length(); }, "std::bad_array_new_length"},
        {"LengthError", [] { throw std::length_error("text too long"); }, "std::length_error"},
        {"InvalidArgument", [] { throw std::invalid_argument("index"); }, "std::invalid_argument"},
        {"TypeOfOurs", [] { throw thrown_here::Fault(); }, "thrown_here::Fault"},
        {"NoClass", [] { throw 7; }, "int"},
    }),
    CaseName());

}  // namespace
}  // namespace mirel
