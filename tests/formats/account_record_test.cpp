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
    EXPECT_EQ(UserInfoText(c.record.c_str()), c.userInfo);
}

TEST(UserInfoText, NullRecordGivesTheDefaults) { EXPECT_EQ(UserInfoText(nullptr), cases::AllDefaults); }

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
    EXPECT_EQ(PassportOfRecord(c.record), c.passport);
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

// The members that read as empty or 0 for their type, as the trace names them.
struct MistypedCase {
    const char* name;
    const char16_t* record;
    std::vector<std::string> mistyped;  // "path: expected found" by type number
};

class MistypedMembersTest : public testing::TestWithParam<MistypedCase> {};

TEST_P(MistypedMembersTest, NamesWhatReadsAsNothingForItsType) {
    std::vector<std::string> found;
    for (const MistypedMember& member : MistypedMembersOfRecord(GetParam().record)) {
        found.push_back(std::string(member.path) + ": " + std::to_string(member.expected) + " " +
                        std::to_string(member.found));
    }
    EXPECT_EQ(found, GetParam().mistyped);
}

// Type numbers: 1 null, 2 object, 3 truth value, 4 string, 5 number, 7 array.
INSTANTIATE_TEST_SUITE_P(
    Records, MistypedMembersTest,
    testing::ValuesIn(std::initializer_list<MistypedCase>{
        {"AllOfTheirTypes",
         u"{\"passport\":\"p\",\"email\":\"\",\"endtime\":{\"wYear\":2025,\"wMonth\":3,\"wDay\":9,"
         u"\"wHour\":8,\"wMinute\":5,\"wSecond\":0}}",
         {}},
        {"MissingIsNotMistyped", u"{\"endtime\":{}}", {}},
        {"OthersAreNotLookedAt", u"{\"Passport\":1,\"nickname\":2,\"endtime\":{\"wyear\":\"x\"}}", {}},
        {"PassportAsNumber", u"{\"passport\":42}", {"passport: 4 5"}},
        {"NullTexts", u"{\"email\":null,\"passport\":null}", {"passport: 4 1", "email: 4 1"}},
        {"EndTimeAsText", u"{\"endtime\":\"2027-03-31 23:59:59\"}", {"endtime: 2 4"}},
        {"EndTimeAsArray", u"{\"endtime\":[2027,3,31]}", {"endtime: 2 7"}},
        {"FieldsOfOtherTypes",
         u"{\"endtime\":{\"wSecond\":[1],\"wYear\":\"2025\",\"wMonth\":3,\"wHour\":true,\"wMinute\":null}}",
         {"endtime.wYear: 5 4", "endtime.wHour: 5 3", "endtime.wMinute: 5 1", "endtime.wSecond: 5 7"}},
        {"EveryMember", u"{\"passport\":{},\"email\":false,\"endtime\":{\"wDay\":\"9\"}}",
         {"passport: 4 2", "email: 4 3", "endtime.wDay: 5 4"}},
        {"NoObject", u"[{\"passport\":1}]", {}},
        {"NotJson", u"{\"passport\":1,", {}},
        {"Null", nullptr, {}},
    }),
    CaseName());

}  // namespace
}  // namespace mirel
