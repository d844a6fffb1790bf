#include "formats/account_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/formats/user_info_cases.h"

namespace mirel {
namespace {

struct EndTimeCase {
    const char* name;
    EndTime time;
    std::u16string text;
};

class FormatEndTimeTest : public testing::TestWithParam<EndTimeCase> {};

TEST_P(FormatEndTimeTest, PadsButNeverCuts) {
    const EndTimeCase& c = GetParam();
    EXPECT_EQ(FormatEndTime(c.time), c.text);
}

const EndTimeCase EndTimeCases[] = {
    {"Zero", {}, u"0000-00-00 00:00:00"},
    {"Ordinary", {2025, 3, 9, 8, 5, 0}, u"2025-03-09 08:05:00"},
    {"FiveDigitYear", {12345, 12, 31, 23, 59, 59}, u"12345-12-31 23:59:59"},
    {"NegativeYearPadsAfterSign", {-5, 1, 1, 0, 0, 0}, u"-005-01-01 00:00:00"},
    {"NegativeMonth", {2025, -1, 9, 8, 5, 0}, u"2025--1-09 08:05:00"},
    {"NoCalendarCheck", {2025, 13, 32, 24, 60, 61}, u"2025-13-32 24:60:61"},
    {"Limits", {-2147483647 - 1, 2147483647, 0, 0, 0, -2147483647 - 1},
     u"-2147483648-2147483647-00 00:00:-2147483648"},
};

INSTANTIATE_TEST_SUITE_P(Fields, FormatEndTimeTest, testing::ValuesIn(EndTimeCases),
                         CaseName());

using cases::UserInfoCase;
using cases::UserInfoCases;

class UserInfoTextTest : public testing::TestWithParam<UserInfoCase> {};

TEST_P(UserInfoTextTest, KeepsThreeTextMembersWithDefaults) {
    const UserInfoCase& c = GetParam();
    EXPECT_EQ(AccountRecord(c.record.c_str()).UserInfoText(), c.userInfo);
}

TEST(UserInfoText, NullRecordGivesTheDefaults) { EXPECT_EQ(AccountRecord(nullptr).UserInfoText(), cases::AllDefaults); }

INSTANTIATE_TEST_SUITE_P(Records, UserInfoTextTest, testing::ValuesIn(UserInfoCases),
                         CaseName());

struct PassportCase {
    const char* name;
    const char16_t* record;
    std::u16string passport;
};

class PassportOfRecordTest : public testing::TestWithParam<PassportCase> {};

TEST_P(PassportOfRecordTest, IsTheTextOrEmpty) {
    const PassportCase& c = GetParam();
    EXPECT_EQ(AccountRecord(c.record).Passport(), c.passport);
}

INSTANTIATE_TEST_SUITE_P(
    Records, PassportOfRecordTest,
    testing::ValuesIn(std::initializer_list<PassportCase>{
        {"Text", u"{\"passport\":\"a&b=c d\"}", u"a&b=c d"},
        {"Number", u"{\"passport\":10001}", u""},
        {"Missing", u"{\"email\":\"e\"}", u""},
        {"NotJson", u"passport", u""},
        {"Null", nullptr, u""},
    }),
    CaseName());

// What the trace says of a member that reads as empty or 0 for its type.
std::string Described(const MistypedMember& member) {
    return std::string(member.path) + " is " + member.found + ", not " + member.expected + ": " + member.reading;
}

std::vector<std::string> MistypedOf(const AccountRecord& record) {
    std::vector<std::string> described;
    for (const MistypedMember& member : record.Mistyped()) described.push_back(Described(member));
    return described;
}

// The members that read as empty or 0 for their type.
struct MistypedCase {
    const char* name;
    const char16_t* record;
    std::vector<std::string> mistyped;
};

class MistypedMembersTest : public testing::TestWithParam<MistypedCase> {};

TEST_P(MistypedMembersTest, NamesWhatReadsAsNothingForItsType) {
    EXPECT_EQ(MistypedOf(AccountRecord(GetParam().record)), GetParam().mistyped);
}

INSTANTIATE_TEST_SUITE_P(
    Records, MistypedMembersTest,
    testing::ValuesIn(std::initializer_list<MistypedCase>{
        {"AllOfTheirTypes",
         u"{\"passport\":\"p\",\"email\":\"\",\"endtime\":{\"wYear\":2025,\"wMonth\":3,\"wDay\":9,"
         u"\"wHour\":8,\"wMinute\":5,\"wSecond\":0}}",
         {}},
        {"MissingIsNotMistyped", u"{\"endtime\":{}}", {}},
        {"OthersAreNotLookedAt", u"{\"Passport\":1,\"nickname\":2,\"endtime\":{\"wyear\":\"x\"}}", {}},
        {"PassportAsNumber", u"{\"passport\":42}", {"passport is a number, not a string: reads as empty"}},
        {"NullTexts", u"{\"email\":null,\"passport\":null}",
         {"passport is null, not a string: reads as empty", "email is null, not a string: reads as empty"}},
        {"EndTimeAsText", u"{\"endtime\":\"2027-03-31 23:59:59\"}",
         {"endtime is a string, not an object: its fields read as 0"}},
        {"EndTimeAsArray", u"{\"endtime\":[2027,3,31]}", {"endtime is an array, not an object: its fields read as 0"}},
        {"FieldsOfOtherTypes",
         u"{\"endtime\":{\"wSecond\":[1],\"wYear\":\"2025\",\"wMonth\":3,\"wHour\":true,\"wMinute\":null}}",
         {"endtime.wYear is a string, not a number: reads as 0", "endtime.wHour is a truth value, not a number: reads as 0",
          "endtime.wMinute is null, not a number: reads as 0", "endtime.wSecond is an array, not a number: reads as 0"}},
        {"EveryMember",
         u"{\"passport\":{},\"email\":false,\"endtime\":{\"wYear\":\"1\",\"wMonth\":\"2\",\"wDay\":\"3\","
         u"\"wHour\":\"4\",\"wMinute\":\"5\",\"wSecond\":\"6\"}}",
         {"passport is an object, not a string: reads as empty", "email is a truth value, not a string: reads as empty",
          "endtime.wYear is a string, not a number: reads as 0", "endtime.wMonth is a string, not a number: reads as 0",
          "endtime.wDay is a string, not a number: reads as 0", "endtime.wHour is a string, not a number: reads as 0",
          "endtime.wMinute is a string, not a number: reads as 0",
          "endtime.wSecond is a string, not a number: reads as 0"}},
        {"NoObject", u"[{\"passport\":1}]", {}},
        {"NotJson", u"{\"passport\":1,", {}},
        {"Null", nullptr, {}},
    }),
    CaseName());

// What the record parsed as, in the trace's words: "object", its root's kind, or the
// parse error's code and text and where it stopped.
std::string ShapeOf(const AccountRecord& record) {
    const RecordShape& shape = record.Shape();
    if (shape.object) return "object";
    if (shape.kind != nullptr) return shape.kind;
    return "error " + std::to_string(shape.errorCode) + " (" + shape.errorText + ") at " + std::to_string(shape.line) +
           ":" + std::to_string(shape.column);
}

struct ShapeCase {
    const char* name;
    const char16_t* record;
    std::string shape;
};

class RecordShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(RecordShapeTest, SaysWhatTheRootIsOrWhyItDidNotParse) {
    EXPECT_EQ(ShapeOf(AccountRecord(GetParam().record)), GetParam().shape);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordShapeTest,
    testing::ValuesIn(std::initializer_list<ShapeCase>{
        {"Object", u"{\"passport\":1}", "object"},
        {"Array", u"[{\"passport\":\"p\"}]", "an array"},
        {"Text", u"\"passport\"", "a string"},
        {"Number", u"42", "a number"},
        {"Truth", u"true", "a truth value"},
        {"Truncated", u"{\"passport\":1,", "error 3 (expected a string ('\"')) at 1:15"},
        {"SecondLine", u"{\"passport\":\n x}", "error 9 (expected a value) at 2:2"},
        {"Empty", u"", "error 1 (expected an object ('{')) at 1:1"},
        {"NullRecord", nullptr, "error 1 (expected an object ('{')) at 1:1"},
    }),
    CaseName());

// One parse answers every question, in any order: the lookups of the two texts change
// the parsed record (a missing member is added, a non-object looked into becomes an
// object), and none of the answers.
TEST(AccountRecordTest, AnswersAsParsedWhateverWasAskedBefore) {
    AccountRecord record(u"{\"endtime\":\"2027-03-31 23:59:59\",\"email\":7}");
    const std::u16string userInfo = u"{\"email\":\"\",\"endtime\":\"0000-00-00 00:00:00\",\"passport\":\"\"}";
    EXPECT_EQ(record.UserInfoText(), userInfo);
    EXPECT_EQ(record.Passport(), u"");
    EXPECT_EQ(record.UserInfoText(), userInfo);
    EXPECT_EQ(ShapeOf(record), "object");
    EXPECT_EQ(MistypedOf(record), (std::vector<std::string>{"email is a number, not a string: reads as empty",
                                                            "endtime is a string, not an object: its fields read as 0"}));
}

}  // namespace
}  // namespace mirel
