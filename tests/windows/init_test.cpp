// Init's splitting and number reading, seen where the ids end up: in the arguments of the
// component's Initialize and in the name of the window that receives the report.
#include "test_bed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/case_name.h"
#include "formats/report_text.h"
#include "tests/formats/init_cases.h"

using namespace mirel::test;
using mirel::tools::ReportWindow;

namespace {

// What Init is given: a text of the shared table, or a value that is no text at all.
struct InitArgument {
    std::string name;
    std::wstring text;
    // Empty means "pass text"; a value means "pass this pointer", and that value may itself be
    // null. A plain pointer could not tell a null argument from no argument.
    std::optional<const wchar_t*> notAText;
    int firstId;
    int secondId;

    // The pointer reaches into this object's own text, so it is good only while the argument lives
    // and stays unchanged.
    const wchar_t* Pointer() const { return notAText ? *notAText : text.c_str(); }
};

void PrintTo(const InitArgument& argument, std::ostream* out) { *out << argument.name; }

std::vector<InitArgument> InitArguments() {
    std::vector<InitArgument> arguments;
    for (const mirel::cases::InitCase& c : mirel::cases::InitCases) {
        // The text is copied element by element with no decoding, which is enough for plain ASCII
        // cases.
        arguments.push_back({c.name, std::wstring(c.text.begin(), c.text.end()), std::nullopt,
                             c.firstId, c.secondId});
    }
    // Values below 0x10000 are never read as pointers.
    for (const auto& [name, value] : {std::pair{"Null", std::uintptr_t{0}}, std::pair{"One", std::uintptr_t{1}},
                                      std::pair{"BelowTheFirstPage", std::uintptr_t{0xFFFF}}}) {
        // Such a value must count as no ids at all, hence 0 and 0. 0xFFFF is the last value below
        // the limit; reading through any of the three would crash the test.
        arguments.push_back({name, {}, reinterpret_cast<const wchar_t*>(value), 0, 0});
    }
    return arguments;
}

class InitTest : public ::testing::TestWithParam<InitArgument> {
protected:
    LibraryBed bed_;
};

std::string InitializeLine(int firstId, int secondId) {
    return "Initialize IMirelUserInfo " + std::to_string(firstId) + " " + std::to_string(secondId);
}

// GetUserInfoResult makes the library load the component. The log then starts with the load and
// the factory call, so the ids are in the third line, log[2].
TEST_P(InitTest, ComponentIsInitialisedWithTheIds) {
    // The ids start at 0, so without this a case that expects 0 and 0 would pass even if Init
    // ignored its argument.
    bed_.Library().Init(L"99&99");  // a value to overwrite
    bed_.Library().Init(GetParam().Pointer());
    bed_.Library().GetUserInfoResult();
    const Lines log = bed_.ComponentLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[2], InitializeLine(GetParam().firstId, GetParam().secondId));
}

TEST_P(InitTest, ReportGoesToTheWindowOfTheFirstId) {
    ReportInbox inbox;
    // The window must be open before ReportInfo is called, for the report is looked for straight
    // afterwards.
    ReportWindow window(GetParam().firstId, inbox.Listener());
    ASSERT_TRUE(window.IsOpen());
    bed_.Library().Init(L"99&99");
    bed_.Library().Init(GetParam().Pointer());
    bed_.Library().ReportInfo(L"Open", L"x=1");
    ASSERT_EQ(inbox.Reports().size(), 1u);
    EXPECT_EQ(inbox.Reports()[0].text, L"actionname=Open&x=1");
}

INSTANTIATE_TEST_SUITE_P(Texts, InitTest, ::testing::ValuesIn(InitArguments()), mirel::CaseName());

// Pins the starting state that the parameterised tests overwrite with 99&99: with no Init at all,
// reports go to the window of id 0.
TEST(InitBeforeAnyCall, IdsAreZero) {
    LibraryBed bed;
    ReportInbox inbox;
    ReportWindow window(0, inbox.Listener());
    bed.Library().ReportInfo(L"Open", L"x=1");
    EXPECT_EQ(inbox.Reports().size(), 1u);
    bed.Library().GetUserInfoResult();
    EXPECT_EQ(bed.ComponentLog().at(2), InitializeLine(0, 0));
}

TEST(InitAgain, NextReportAndLoadUseTheNewIds) {
    LibraryBed bed;
    ReportInbox first;
    ReportInbox second;
    ReportWindow firstWindow(12, first.Listener());
    ReportWindow secondWindow(-7, second.Listener());
    bed.Library().Init(L"12&34");
    bed.Library().ReportInfo(L"One", L"1");
    bed.Library().Init(L"-7&8");
    bed.Library().ReportInfo(L"Two", L"2");
    bed.Library().GetUserInfoResult();
    ASSERT_EQ(first.Reports().size(), 1u);
    EXPECT_EQ(first.Reports()[0].text, L"actionname=One&1");
    ASSERT_EQ(second.Reports().size(), 1u);
    EXPECT_EQ(second.Reports()[0].text, L"actionname=Two&2");
    // The third line belongs to the first load in the log. It can read -7 8 only if nothing loaded
    // the component while the ids were still 12 and 34.
    EXPECT_EQ(bed.ComponentLog().at(2), InitializeLine(-7, 8));
}

// The window name begins with "-7" and a backslash: a window for 7 gets nothing.
TEST(InitNegative, WindowNameCarriesTheSign) {
    LibraryBed bed;
    ReportInbox minusSeven;
    ReportInbox seven;
    ReportWindow minusSevenWindow(-7, minusSeven.Listener());
    // Both windows are open at once, so a report sent without its sign would show up in the wrong
    // inbox instead of vanishing.
    ReportWindow sevenWindow(7, seven.Listener());
    EXPECT_EQ(mirel::ToWide(mirel::ReportWindowClass(-7)), L"-7\\{6061D8CD-432E-49ae-B85B-A7AF956E374D}");
    bed.Library().Init(L"-7&0");
    bed.Library().ReportInfo(L"Open", L"x=1");
    EXPECT_EQ(minusSeven.Reports().size(), 1u);
    EXPECT_EQ(seven.Reports().size(), 0u);
}

}  // namespace
