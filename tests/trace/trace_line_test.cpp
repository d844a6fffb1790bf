#include "trace/trace_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/text/case_name.h"

namespace mirel {
namespace {

std::string Finished(TraceLine& line) { return std::string(line.Finish()); }

TEST(TraceLine, PartsOneAfterAnother) {
    TraceLine line;
    line.Append("GetUserInfo: ");
    line.Append(u"Initialize(");
    line.Append(std::int32_t{-2147483647 - 1});
    line.Append(", ");
    line.Append(std::uint32_t{4294967295u});
    line.Append(") returned ");
    line.Append(Hresult{static_cast<std::int32_t>(0x80004005u)});
    line.Append(" and ");
    line.Append(Hresult{0});
    line.Append(", ");
    line.Append(SystemError{126});
    EXPECT_EQ(Finished(line),
              "GetUserInfo: Initialize(-2147483648, 4294967295) returned 0x80004005 and 0x00000000, error 126\n");
}

TEST(TraceLine, NullTextsAppendNothing) {
    TraceLine line;
    line.Append(static_cast<const char*>(nullptr));
    line.Append(static_cast<const char16_t*>(nullptr));
    line.Append(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(Finished(line), "\n");
}

struct Utf16Case {
    const char* name;
    std::u16string text;
    std::string utf8;
};

class TraceLineUtf16Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(TraceLineUtf16Test, BecomesUtf8) {
    TraceLine line;
    line.Append(std::u16string_view(GetParam().text));
    EXPECT_EQ(Finished(line), GetParam().utf8 + "\n");
}

const Utf16Case Utf16Cases[] = {
    {"Ascii", u"C:\\addon\\mirelcore.dll", "C:\\addon\\mirelcore.dll"},
    {"TwoAndThreeBytes", u"dossier \u00e9t\u00e9 \u4e2d", "dossier \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD"},
    {"SurrogatePair", u"\U0001F600", "\xF0\x9F\x98\x80"},
    {"LoneHighSurrogate", std::u16string(1, char16_t{0xD83D}) + u"x", "\xEF\xBF\xBDx"},
    {"LoneLowSurrogate", std::u16string(1, char16_t{0xDE00}), "\xEF\xBF\xBD"},
};

INSTANTIATE_TEST_SUITE_P(Texts, TraceLineUtf16Test, testing::ValuesIn(Utf16Cases), CaseName());

// Room for the marker and the line feed is kept back, so a full line is cut, marked
// and ended within the buffer.
constexpr std::size_t Room = TraceLine::Capacity - 4;

struct CutCase {
    const char* name;
    std::string before;  // ASCII filling the line up to a chosen point
    std::u16string text;
    std::string kept;    // what of `text` stays
};

class TraceLineCutTest : public testing::TestWithParam<CutCase> {};

TEST_P(TraceLineCutTest, NeverOverrunsNorSplitsACharacter) {
    TraceLine line;
    line.Append(GetParam().before);
    line.Append(std::u16string_view(GetParam().text));
    line.Append("never seen");
    line.Append(42);
    const std::string finished = Finished(line);
    EXPECT_TRUE(line.WasCut());
    EXPECT_LE(finished.size(), TraceLine::Capacity);
    EXPECT_EQ(finished, GetParam().before + GetParam().kept + "...\n");
}

const CutCase CutCases[] = {
    {"LongAscii", "", std::u16string(5000, u'a'), std::string(Room, 'a')},
    {"ThreeByteCharacterAtTheEdge", std::string(Room - 2, 'x'), u"\u4e2d", ""},
    {"PairAtTheEdge", std::string(Room - 5, 'x'), u"ab\U0001F600", "ab"},
    {"ExactlyFull", std::string(Room - 3, 'x'), u"\u4e2d!", "\xE4\xB8\xAD"},
};

INSTANTIATE_TEST_SUITE_P(Lines, TraceLineCutTest, testing::ValuesIn(CutCases), CaseName());

TEST(TraceLine, CutUtf8TextKeepsWholeCharacters) {
    TraceLine line;
    line.Append(std::string(Room - 1, 'x'));
    line.Append("\xC3\xA9");
    EXPECT_EQ(Finished(line), std::string(Room - 1, 'x') + "...\n");
}

TEST(TraceLine, NumberThatDoesNotFitIsLeftOutWhole) {
    TraceLine line;
    line.Append(std::string(Room - 3, 'x'));
    line.Append(12345);
    EXPECT_EQ(Finished(line), std::string(Room - 3, 'x') + "...\n");
}

TEST(TraceLine, LineThatFitsExactlyIsNotCut) {
    TraceLine line;
    line.Append(std::string(Room, 'x'));
    EXPECT_FALSE(line.WasCut());
    EXPECT_EQ(Finished(line), std::string(Room, 'x') + "\n");
}

}  // namespace
}  // namespace mirel
