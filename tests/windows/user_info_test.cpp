// GetUserInfo through the real DLL and the development component: the JSON text made
// from the account record, and what the caller gets in its slot.
#include "test_bed.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirel::test;

namespace {

// The result when a record yields nothing: both texts are empty and the six end time fields are 0,
// which the zero-padded format turns into "0000-00-00 00:00:00". Cases that spoil only part of a
// record spell out their own text.
const wchar_t* const defaultsText = LR"({"email":"","endtime":"0000-00-00 00:00:00","passport":""})";

struct RecordCase {
    const char* name;
    const char* record;  // the exact text the component hands out
    const wchar_t* expected;
};

// CTest names the cases by what this prints.
void PrintTo(const RecordCase& testCase, std::ostream* out) { *out << testCase.name; }

class UserInfoRecordTest : public ::testing::TestWithParam<RecordCase> {};

// The record goes into the config as the account and comes back through the real call. The return
// value is asserted first, since a failed call leaves info without a string to compare.
TEST_P(UserInfoRecordTest, ResultText) {
    LibraryBed bed;
    bed.WriteConfig({{"account", GetParam().record}});
    mirel::UniqueBstr info;
    ASSERT_EQ(bed.Library().GetUserInfo(info.Put()), 1);
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(mirel::BstrText(info.Get()), GetParam().expected);
}

// The output order is email, endtime, passport whatever the record's order, and members such as
// "other" are dropped. A wrong type spoils just its own value: a textual wYear reads as 0 while
// wMonth 3 and wDay 9 survive. Widths are minimums that include the sign, so -5, -1 and 1 print as
// "-005", "-1" and "01", giving "-005--1-01". In Escapes, U+00E9 comes out as an escape while
// U+4E2D stays raw, and "/" gains a backslash.
const RecordCase recordCases[] = {
    {"Example",
     R"({"passport":"10001","email":"","endtime":{"wYear":2025,"wMonth":3,"wDay":9,"wHour":8,"wMinute":5,"wSecond":0},"other":1})",
     LR"({"email":"","endtime":"2025-03-09 08:05:00","passport":"10001"})"},
    {"MembersInAnyOrder",
     R"({"endtime":{"wSecond":59,"wMinute":59,"wHour":23,"wDay":31,"wMonth":12,"wYear":1999},"email":"m@x.test","passport":"p"})",
     LR"({"email":"m@x.test","endtime":"1999-12-31 23:59:59","passport":"p"})"},
    {"NotJson", "this is not json", defaultsText},
    {"EmptyText", "", defaultsText},
    {"EmptyObject", "{}", defaultsText},
    {"NotAnObject", R"(["passport","p"])", defaultsText},
    {"EndTimeAsText", R"({"endtime":"2025-03-09"})", defaultsText},
    {"EndTimeAsNumber", R"({"endtime":20250309})", defaultsText},
    {"EndTimeAsArray", R"({"endtime":[2025,3,9]})", defaultsText},
    {"FieldAsText", R"({"endtime":{"wYear":"2025","wMonth":3,"wDay":9}})",
     LR"({"email":"","endtime":"0000-03-09 00:00:00","passport":""})"},
    {"FieldsMissing", R"({"endtime":{"wHour":7}})", LR"({"email":"","endtime":"0000-00-00 07:00:00","passport":""})"},
    {"FiveDigitYear", R"({"endtime":{"wYear":12345,"wMonth":1,"wDay":2}})",
     LR"({"email":"","endtime":"12345-01-02 00:00:00","passport":""})"},
    {"NegativeFields", R"({"endtime":{"wYear":-5,"wMonth":-1,"wDay":1}})",
     LR"({"email":"","endtime":"-005--1-01 00:00:00","passport":""})"},
    {"PassportAsNumber", R"({"passport":10001,"email":"e"})",
     LR"({"email":"e","endtime":"0000-00-00 00:00:00","passport":""})"},
    {"Escapes", "{\"passport\":\"q\\\"b\\\\s/t\\tv\\u000bd\\u007f\",\"email\":\"\\u00e9\\u4e2d\"}",
     L"{\"email\":\"\\u00e9\u4e2d\",\"endtime\":\"0000-00-00 00:00:00\",\"passport\":\"q\\\"b\\\\s\\/t\\tv\\u000bd\\u007f\"}"},
};

INSTANTIATE_TEST_SUITE_P(Records, UserInfoRecordTest, ::testing::ValuesIn(recordCases),
                         mirel::CaseName());

// With a null account the call must return 0 and not write to the slot. 0x1234 is a marker that is
// compared but not dereferenced, so a write would show.
TEST(UserInfo, NoRecordLeavesTheSlotAlone) {
    LibraryBed bed;
    bed.WriteConfig({{"account", nullptr}});
    BSTR slot = reinterpret_cast<BSTR>(0x1234);
    EXPECT_EQ(bed.Library().GetUserInfo(&slot), 0);
    EXPECT_EQ(slot, reinterpret_cast<BSTR>(0x1234));
}

TEST(UserInfo, MissingComponentGivesZero) {
    LibraryBed bed(Component::None);
    BSTR slot = reinterpret_cast<BSTR>(0x1234);
    EXPECT_EQ(bed.Library().GetUserInfo(&slot), 0);
    EXPECT_EQ(slot, reinterpret_cast<BSTR>(0x1234));
}

// A usable record is configured, so the 0 comes from the null slot alone. The empty log shows that
// the slot is checked before the component is loaded.
TEST(UserInfo, NullSlotGivesZeroAndLoadsNothing) {
    LibraryBed bed;
    bed.WriteConfig({{"account", "{}"}});
    EXPECT_EQ(bed.Library().GetUserInfo(nullptr), 0);
    EXPECT_TRUE(bed.ComponentLog().empty());
}

TEST(UserInfo, EachCallReadsANewRecord) {
    LibraryBed bed;
    bed.WriteConfig({{"account", R"({"passport":"first"})"}});
    mirel::UniqueBstr first;
    ASSERT_EQ(bed.Library().GetUserInfo(first.Put()), 1);
    bed.WriteConfig({{"account", R"({"passport":"second"})"}});
    mirel::UniqueBstr second;
    ASSERT_EQ(bed.Library().GetUserInfo(second.Put()), 1);
    EXPECT_EQ(std::wstring(first.Get()), LR"({"email":"","endtime":"0000-00-00 00:00:00","passport":"first"})");
    EXPECT_EQ(std::wstring(second.Get()), LR"({"email":"","endtime":"0000-00-00 00:00:00","passport":"second"})");
    const Lines log = bed.ComponentLog();
    // Two loads for two calls: the component is loaded afresh each time, so the record rewritten
    // in between is seen.
    EXPECT_EQ(std::count(log.begin(), log.end(), "load"), 2);
}

// The caller owns the string: a real BSTR whose length is the text's, freed by the caller.
// What the slot held before is overwritten, neither read nor freed.
TEST(UserInfo, ResultIsACallerOwnedBstr) {
    LibraryBed bed;
    bed.WriteConfig({{"account", R"({"passport":"\u00e9\u4e2d","email":"a@b"})"}});
    BSTR info = reinterpret_cast<BSTR>(0x1234);
    ASSERT_EQ(bed.Library().GetUserInfo(&info), 1);
    ASSERT_NE(info, nullptr);
    // wcslen stops at the first NUL while SysStringLen reads the stored length, so equality rules
    // out both an embedded NUL and a terminator counted into the length.
    EXPECT_EQ(SysStringLen(info), wcslen(info));
    EXPECT_EQ(SysStringByteLen(info), wcslen(info) * sizeof(wchar_t));
    SysFreeString(info);
}

TEST(UserInfo, LongValuesArriveWhole) {
    LibraryBed bed;
    const std::string passport(50000, 'p');
    const std::string email = std::string(50000, 'e') + "@x.test";
    bed.WriteConfig({{"account", Json{{"passport", passport}, {"email", email}}.dump()}});
    mirel::UniqueBstr info;
    ASSERT_EQ(bed.Library().GetUserInfo(info.Put()), 1);
    ASSERT_TRUE(info.IsValid());
    // Both values are ASCII without quotes, backslashes or slashes, so the expected text needs no
    // escaping.
    const std::string expected =
        R"({"email":")" + email + R"(","endtime":"0000-00-00 00:00:00","passport":")" + passport + R"("})";
    EXPECT_EQ(mirel::BstrText(info.Get()), FromUtf8(expected));
}

}  // namespace
