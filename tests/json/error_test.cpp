// The messages of the parse error codes.
#include "json/error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace TarnJson {
namespace {

const ErrorCode Codes[] = {ErrorNone, ErrorExpectedObject, ErrorExpectedString, ErrorUnterminatedString,
                           ErrorIncompleteNumber, ErrorExpectedColon, ErrorExpectedSeparator,
                           ErrorInvalidEscape, ErrorExpectedValue, ErrorExpectedArray, ErrorNestingTooDeep};

// Each code has a message of its own, one short ASCII line that a trace can carry.
TEST(ErrorText, GivesEachCodeAMessageOfItsOwn) {
    const std::string unknown = ErrorText(static_cast<ErrorCode>(2));
    std::set<std::string> seen;
    for (const ErrorCode code : Codes) {
        SCOPED_TRACE(static_cast<int>(code));
        const char* text = ErrorText(code);
        ASSERT_NE(text, nullptr);
        const std::string message = text;
        EXPECT_FALSE(message.empty());
        EXPECT_LE(message.size(), 60u);
        EXPECT_NE(message, unknown);
        EXPECT_TRUE(seen.insert(message).second) << message;
        for (const char unit : message) EXPECT_TRUE(unit >= ' ' && unit <= '~') << message;
    }
}

// A number that is no code still gives a message, the same one for all of them.
TEST(ErrorText, GivesNumbersThatAreNoCodeOneMessage) {
    EXPECT_STREQ(ErrorText(static_cast<ErrorCode>(2)), "unknown error");
    for (const int number : {-1, 12, 1000}) EXPECT_STREQ(ErrorText(static_cast<ErrorCode>(number)), "unknown error");
}

}  // namespace
}  // namespace TarnJson
