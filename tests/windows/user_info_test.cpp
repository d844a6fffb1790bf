// GetUserInfo through the real DLL and the development component: the JSON text made
// from the account record, and what the caller gets in its slot.
#include "test_bed.h"
#include "tests/case_name.h"
#include "tests/formats/user_info_cases.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirel::test;

namespace {

using mirel::cases::UserInfoCase;

class UserInfoRecordTest : public ::testing::TestWithParam<UserInfoCase> {};

TEST_P(UserInfoRecordTest, ResultText) {
    LibraryBed bed;
    bed.WriteConfig({{"account", ToUtf8(mirel::ToWide(GetParam().record))}});
    mirel::UniqueBstr info;
    ASSERT_EQ(bed.Library().GetUserInfo(info.Put()), 1);
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(mirel::BstrText(info.Get()), mirel::ToWide(GetParam().userInfo));
}

INSTANTIATE_TEST_SUITE_P(Records, UserInfoRecordTest, ::testing::ValuesIn(mirel::cases::UserInfoCases),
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
