#include "formats/init_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include "tests/case_name.h"
#include "tests/formats/init_cases.h"

namespace mirel {
namespace {

using cases::InitCase;

class InitIdsTest : public testing::TestWithParam<InitCase> {};

TEST_P(InitIdsTest, SplitsAtFirstAmpersandAndReadsBothNumbers) {
    const InitCase& c = GetParam();
    const InitIds ids = ReadInitIds(c.text);
    EXPECT_EQ(ids.firstId, c.firstId);
    EXPECT_EQ(ids.secondId, c.secondId);
}

INSTANTIATE_TEST_SUITE_P(Text, InitIdsTest, testing::ValuesIn(cases::InitCases),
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
