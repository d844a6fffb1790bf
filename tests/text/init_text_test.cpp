#include "exports/init_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include "tests/text/case_name.h"

namespace mirel {
namespace {

struct InitCase {
    const char* name;
    std::u16string text;
    std::int32_t firstId;
    std::int32_t secondId;
};

class InitIdsTest : public testing::TestWithParam<InitCase> {};

TEST_P(InitIdsTest, SplitsAtFirstAmpersandAndReadsBothNumbers) {
    const InitCase& c = GetParam();
    const InitIds ids = ReadInitIds(c.text);
    EXPECT_EQ(ids.firstId, c.firstId);
    EXPECT_EQ(ids.secondId, c.secondId);
}

const InitCase InitCases[] = {
    {"BothIds", u"12&34", 12, 34},
    {"NoAmpersandIsSecondIdOnly", u"123", 0, 123},
    {"EmptyFirstPart", u"&34", 0, 34},
    {"EmptySecondPart", u"12&", 12, 0},
    {"LoneAmpersand", u"&", 0, 0},
    {"OnlyFirstAmpersandSplits", u"12&34&56", 12, 34},
    {"SpacesAroundNumbers", u" 12 & 34 ", 12, 34},
    {"OtherLeadingWhiteSpace", u"\t\n\v\f\r12&\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000 34",
     12, 34},
    {"NotWhiteSpace", u"\u200B12&\u008534", 0, 0},
    {"Signs", u"-5&+7", -5, 7},
    {"SignAloneIsZero", u"-&+", 0, 0},
    {"DoubleSignIsZero", u"--5&+-7", 0, 0},
    {"SignThenSpaceIsZero", u"- 5&+ 7", 0, 0},
    {"LettersAreZero", u"ab&cd", 0, 0},
    {"DigitsThenLetters", u"12ab&34cd", 12, 34},
    {"NonAsciiDigitsAreNotDigits", u"\uFF11&\u0661", 0, 0},
    {"LeadingZeros", u"007&0034", 7, 34},
    {"Limits", u"2147483647&-2147483648", 2147483647, -2147483648},
    {"JustBeyondLimits", u"2147483648&-2147483649", 2147483647, -2147483648},
    {"OverlongNumbers", u"99999999999999999999999&-99999999999999999999999", 2147483647,
     -2147483648},
    {"OverlongWithTrailingText", u"4294967296x&-4294967296x", 2147483647, -2147483648},
    {"EmptyText", u"", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Text, InitIdsTest, testing::ValuesIn(InitCases),
                         CaseName());

#if defined(_WIN32)
// The white space skipped before a number is whatever this platform's wcstol skips. A
// leading unit is skipped by wcstol when "<unit>-7" reads as -7: a unit that it reads as a
// digit instead (it knows the zeros of other scripts) stops at the "-" and gives 0.
TEST(ReadIdTest, SkipsTheWhiteSpaceThatThePlatformSkips) {
    for (char32_t code = 1; code <= 0xFFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        const wchar_t wide[] = {static_cast<wchar_t>(code), L'-', L'7', L'\0'};
        const bool platformSkips = std::wcstol(wide, nullptr, 10) == -7;
        const char16_t text[] = {static_cast<char16_t>(code), u'-', u'7'};
        EXPECT_EQ(ReadId(std::u16string_view(text, 3)) == -7, platformSkips)
            << "unit U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(code);
    }
}
#endif

TEST(InitArgumentTest, ValuesBelow64KAreNeverReadAsText) {
    EXPECT_FALSE(IsReadableText(nullptr));
    EXPECT_FALSE(IsReadableText(reinterpret_cast<const void*>(std::uintptr_t{1})));
    EXPECT_FALSE(IsReadableText(reinterpret_cast<const void*>(std::uintptr_t{0xFFFF})));
    EXPECT_TRUE(IsReadableText(reinterpret_cast<const void*>(std::uintptr_t{0x10000})));
    const char16_t text[] = u"12&34";
    EXPECT_TRUE(IsReadableText(text));
}

}  // namespace
}  // namespace mirel
