// Init's splitting and number reading, seen where the ids end up: in the arguments of the
// component's Initialize and in the name of the window that receives the report.
#include "test_bed.h"

#include <gtest/gtest.h>

using namespace mirel::test;
using mirel::tools::ReportWindow;

namespace {

struct InitCase {
    const char* name;
    const wchar_t* text;
    int firstId;
    int secondId;
};

// CTest names the cases by what this prints.
void PrintTo(const InitCase& testCase, std::ostream* out) { *out << testCase.name; }

// No fixed-size buffer may cut or overrun a long text.
const std::wstring manyDigits = std::wstring(100000, L'9') + L"&" + std::wstring(100000, L'0') + L"42";

const InitCase initCases[] = {
    {"Both", L"12&34", 12, 34},
    {"NoAmpersandGoesToSecond", L"123", 0, 123},
    {"EmptyFirst", L"&34", 0, 34},
    {"EmptySecond", L"12&", 12, 0},
    {"LoneAmpersand", L"&", 0, 0},
    {"OnlyTheFirstAmpersandSplits", L"12&34&56", 12, 34},
    {"SpacesAroundNumbers", L" 12 & 34 ", 12, 34},
    {"WhiteSpaceKinds", L"\t\n\v\f\r12&\t34", 12, 34},
    {"UnicodeWhiteSpace", L"\u00A0\u300012&\u2028\u2003-34", 12, -34},
    // The platform's wcstol would read these as 12 and 34.
    {"OnlyAsciiDigits", L"\u0661\u0662&\uFF13\uFF14", 0, 0},
    {"Signs", L"-5&+7", -5, 7},
    {"LoneSigns", L"-&+", 0, 0},
    {"Letters", L"ab&cd", 0, 0},
    {"DigitsThenLetters", L"12ab&34cd", 12, 34},
    {"LettersThenDigits", L"a12&b34", 0, 0},
    {"Overlong", L"99999999999999999999&-99999999999999999999", 2147483647, -2147483647 - 1},
    {"JustOverTheLimits", L"2147483648&-2147483649", 2147483647, -2147483647 - 1},
    {"TheLimitsThemselves", L"2147483647&-2147483648", 2147483647, -2147483647 - 1},
    {"NegativeFirst", L"-7&1", -7, 1},
    {"VeryLongText", manyDigits.c_str(), 2147483647, 42},
    {"Empty", L"", 0, 0},
    {"Null", nullptr, 0, 0},
    // Values below 0x10000 are never read as pointers.
    {"One", reinterpret_cast<const wchar_t*>(1), 0, 0},
    {"BelowTheFirstPage", reinterpret_cast<const wchar_t*>(0xFFFF), 0, 0},
};

class InitTest : public ::testing::TestWithParam<InitCase> {
protected:
    LibraryBed bed_;
};

std::string InitializeLine(int firstId, int secondId) {
    return "Initialize IMirelUserInfo " + std::to_string(firstId) + " " + std::to_string(secondId);
}

TEST_P(InitTest, ComponentIsInitialisedWithTheIds) {
    bed_.Library().Init(L"99&99");  // a value to overwrite
    bed_.Library().Init(GetParam().text);
    BSTR info = nullptr;
    bed_.Library().GetUserInfo(&info);
    SysFreeString(info);
    const Lines log = bed_.ComponentLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[2], InitializeLine(GetParam().firstId, GetParam().secondId));
}

TEST_P(InitTest, ReportGoesToTheWindowOfTheFirstId) {
    ReportInbox inbox;
    ReportWindow window(GetParam().firstId, inbox.Listener());
    ASSERT_TRUE(window.IsOpen());
    bed_.Library().Init(L"99&99");
    bed_.Library().Init(GetParam().text);
    bed_.Library().ReportInfo(L"Open", L"x=1");
    ASSERT_EQ(inbox.Reports().size(), 1u);
    EXPECT_EQ(inbox.Reports()[0].text, L"actionname=Open&x=1");
}

INSTANTIATE_TEST_SUITE_P(Texts, InitTest, ::testing::ValuesIn(initCases),
                         [](const auto& testCase) { return testCase.param.name; });

TEST(InitBeforeAnyCall, IdsAreZero) {
    LibraryBed bed;
    ReportInbox inbox;
    ReportWindow window(0, inbox.Listener());
    bed.Library().ReportInfo(L"Open", L"x=1");
    EXPECT_EQ(inbox.Reports().size(), 1u);
    BSTR info = nullptr;
    bed.Library().GetUserInfo(&info);
    SysFreeString(info);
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
    BSTR info = nullptr;
    bed.Library().GetUserInfo(&info);
    SysFreeString(info);
    ASSERT_EQ(first.Reports().size(), 1u);
    EXPECT_EQ(first.Reports()[0].text, L"actionname=One&1");
    ASSERT_EQ(second.Reports().size(), 1u);
    EXPECT_EQ(second.Reports()[0].text, L"actionname=Two&2");
    EXPECT_EQ(bed.ComponentLog().at(2), InitializeLine(-7, 8));
}

// The window name begins with "-7" and a backslash: a window for 7 gets nothing.
TEST(InitNegative, WindowNameCarriesTheSign) {
    LibraryBed bed;
    ReportInbox minusSeven;
    ReportInbox seven;
    ReportWindow minusSevenWindow(-7, minusSeven.Listener());
    ReportWindow sevenWindow(7, seven.Listener());
    EXPECT_EQ(mirel::tools::ReportClassName(-7), L"-7\\{6061D8CD-432E-49ae-B85B-A7AF956E374D}");
    bed.Library().Init(L"-7&0");
    bed.Library().ReportInfo(L"Open", L"x=1");
    EXPECT_EQ(minusSeven.Reports().size(), 1u);
    EXPECT_EQ(seven.Reports().size(), 0u);
}

}  // namespace
