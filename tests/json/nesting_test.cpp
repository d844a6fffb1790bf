// The nesting limit: texts up to MaxNestingDepth levels are read, written and destroyed;
// one level more fails at the opener that goes too deep, however deep the text goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "json/reader.h"
#include "json/value.h"
#include "tests/case_name.h"

namespace TarnJson {
namespace {

// `levels` openers, then `inner`, then `levels` closers (or none).
Text Nested(int32_t levels, std::u16string_view opener, std::u16string_view closer,
            std::u16string_view inner = u"", bool closed = true) {
    Text text;
    text.reserve((opener.size() + closer.size()) * static_cast<size_t>(levels) + inner.size());
    for (int32_t i = 0; i < levels; ++i) text += opener;
    text += inner;
    if (closed)
        for (int32_t i = 0; i < levels; ++i) text += closer;
    return text;
}

// Nested(levels, ...) around "1" in the styled layout with a step of 1, from the inside
// out: each level one space deeper than the one around it.
Text StyledNested(int32_t levels, bool arrays) {
    Text text = u"1";
    for (int32_t depth = levels - 1; depth >= 0; --depth) {
        const Text inside(static_cast<size_t>(depth) + 1, u' ');
        const Text own(static_cast<size_t>(depth), u' ');
        if (!arrays) {
            text = u"{\r\n" + inside + u"\"k\" : " + text + u"\r\n" + own + u"}";
        } else if (depth == levels - 1) {
            text = u"[" + text + u"]";  // one scalar stays on its line
        } else {
            text = u"[\r\n" + inside + text + u"\r\n" + own + u"]";
        }
    }
    return text;
}

TEST(NestingLimit, TheDeepestAllowedTextIsReadWrittenAndDestroyed) {
    for (const auto& [opener, closer] : {std::pair{u"[", u"]"}, std::pair{u"{\"k\":", u"}"}}) {
        const Text text = Nested(MaxNestingDepth, opener, closer, u"1");
        Document document;
        ASSERT_EQ(document.Parse(text.c_str()), 1);
        EXPECT_EQ(document.ToText(), text);
        Text styled;
        document.Target()->Write(styled, 1, 0, 1);
        EXPECT_EQ(styled, StyledNested(MaxNestingDepth, std::u16string_view(opener) == u"["));
        Document again;
        EXPECT_EQ(again.Parse(styled.c_str()), 1);
        EXPECT_EQ(again.ToText(), text);
    }
}

TEST(NestingLimit, CountsOpenLevelsNotContainersSeen) {
    Text text = u"[";
    for (int i = 0; i < 4 * MaxNestingDepth; ++i) text += i ? u",[[]]" : u"[[]]";
    text += u"]";
    Document document;
    EXPECT_EQ(document.Parse(text.c_str()), 1);
}

struct TooDeepCase {
    const char* name;
    Text text;
    int32_t line;
    int32_t column;
};

void PrintTo(const TooDeepCase& c, std::ostream* os) { *os << c.name; }

class TooDeep : public ::testing::TestWithParam<TooDeepCase> {};

TEST_P(TooDeep, FailsAtTheOpenerBeyondTheLimitWithoutARoot) {
    const TooDeepCase& c = GetParam();
    Document document;
    EXPECT_EQ(document.Parse(c.text.c_str()), 0);
    EXPECT_EQ(document.Target(), nullptr);
    EXPECT_EQ(document.ToText(), u"");
    EXPECT_EQ(document.error.code, ErrorNestingTooDeep);
    EXPECT_EQ(document.error.line, c.line);
    EXPECT_EQ(document.error.column, c.column);
}

constexpr int32_t Million = 1000000;
constexpr int32_t Beyond = MaxNestingDepth + 1;  // the first level that is refused

// The array texts would report "expected an object" at 1:1 if the depth error did not
// end the parse at once.
INSTANTIATE_TEST_SUITE_P(Texts, TooDeep, ::testing::Values(
    TooDeepCase{"arrays_one_level_too_deep", Nested(Beyond, u"[", u"]"), 1, Beyond},
    TooDeepCase{"objects_one_level_too_deep", Nested(Beyond, u"{\"k\":", u"}", u"0"), 1,
                5 * MaxNestingDepth + 1},
    TooDeepCase{"a_million_open_brackets", Nested(Million, u"[", u"", u"", false), 1, Beyond},
    TooDeepCase{"a_million_closed_arrays", Nested(Million, u"[", u"]"), 1, Beyond},
    TooDeepCase{"a_million_open_objects", Nested(Million, u"{\"k\":", u"", u"", false), 1,
                5 * MaxNestingDepth + 1},
    TooDeepCase{"a_million_mixed_levels", Nested(Million / 2, u"[{\"k\":", u"}]", u"1"), 1,
                (MaxNestingDepth / 2) * 6 + 1},
    TooDeepCase{"a_level_per_line", Nested(Million, u" [\n", u"]"), Beyond, 2},
    TooDeepCase{"after_blanks_and_a_member", u"  {\"a\":1,\"b\":" + Nested(Million, u"[", u""),
                1, 13 + MaxNestingDepth}),
    mirel::CaseName());

}  // namespace
}  // namespace TarnJson
