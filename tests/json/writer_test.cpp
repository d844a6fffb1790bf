// The writer: both layouts, the escapes and the key order.
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "json/value.h"

namespace TarnJson {
namespace {

// The second argument of Write, 1 here, selects the styled layout; the compact one is tested
// through ToText. Each caller passes a document it has already parsed.
Text Styled(const Document& document, int indent = 0, int step = 4) {
    Text out;
    document.Target()->Write(out, 1, indent, step);
    return out;
}

Text Parsed(const char16_t* text, int indent = 0, int step = 4) {
    Document document;
    // A fatal assertion can only be used in a function returning void, so this one reports a
    // failure and goes on.
    EXPECT_EQ(document.Parse(text), 1) << ::testing::PrintToString(Text(text));
    return Styled(document, indent, step);
}

TEST(WorkedExample, WritesOneCompactLineAndTheStyledLines) {
    Document document;
    // The members are given in falling key order, and both layouts must list them rising. The
    // styled text also shows that an array's comma is followed by a blank before the line break,
    // while an object's is not, and that an array of one plain value stays on its line.
    ASSERT_EQ(document.Parse(u"{\"z\":null,\"sub\":{\"k\":-5,\"e\":{}},\"one\":[true],"
                             u"\"name\":\"a/b\",\"list\":[1,2]}"),
              1);
    EXPECT_EQ(document.ToText(),
              u"{\"list\":[1,2],\"name\":\"a\\/b\",\"one\":[true],\"sub\":{\"e\":{},\"k\":-5},\"z\":null}");
    EXPECT_EQ(Styled(document),
              u"{\r\n"
              u"    \"list\" : [\r\n"
              u"        1, \r\n"
              u"        2\r\n"
              u"    ],\r\n"
              u"    \"name\" : \"a\\/b\",\r\n"
              u"    \"one\" : [true],\r\n"
              u"    \"sub\" : {\r\n"
              u"        \"e\" : {\r\n"
              u"        },\r\n"
              u"        \"k\" : -5\r\n"
              u"    },\r\n"
              u"    \"z\" : null\r\n"
              u"}");
}

TEST(WorkedExample, IsTheSameWhateverTheOrderOfInsertion) {
    Document document;
    // Member turns the empty document into an object and adds the key. A member that is never
    // given a value is written as null.
    document.Member(u"z");
    document.Member(u"sub").Member(u"k");
    // The second lookup of sub must reach the object made above, since k is still expected beside
    // e.
    document.Member(u"sub").Member(u"e").Member(u"x");
    document.Member(u"name").SetText(u"a/b");
    EXPECT_EQ(document.ToText(), u"{\"name\":\"a\\/b\",\"sub\":{\"e\":{\"x\":null},\"k\":null},\"z\":null}");
}

struct LayoutCase {
    const char16_t* text;
    const char16_t* compact;
    const char16_t* styled;  // indent 0, step 4
};

TEST(Layouts, WriteEachShapeCompactAndStyled) {
    // In the styled layout an array stays on one line when it is empty or holds a single value
    // that is no container: [5] does, [{}], [[]] and [1, 2] do not. An object always breaks its
    // lines, even an empty one. Blanks in the parsed text do not reach the compact form.
    const LayoutCase cases[] = {
        {u"[]", u"[]", u"[]"},
        {u"{}", u"{}", u"{\r\n}"},
        {u"[5]", u"[5]", u"[5]"},
        {u"[{}]", u"[{}]", u"[\r\n    {\r\n    }\r\n]"},
        {u"[[]]", u"[[]]", u"[\r\n    []\r\n]"},
        {u"[1, 2]", u"[1,2]", u"[\r\n    1, \r\n    2\r\n]"},
        {u"[\"x\", null, false]", u"[\"x\",null,false]", u"[\r\n    \"x\", \r\n    null, \r\n    false\r\n]"},
        {u"{\"a\":[]}", u"{\"a\":[]}", u"{\r\n    \"a\" : []\r\n}"},
        {u"{\"b\":{},\"a\":1}", u"{\"a\":1,\"b\":{}}", u"{\r\n    \"a\" : 1,\r\n    \"b\" : {\r\n    }\r\n}"},
        {u"\"ab\"", u"\"ab\"", u"\"ab\""},
        {u"-2147483648", u"-2147483648", u"-2147483648"},
        {u"0", u"0", u"0"},
        {u"true", u"true", u"true"},
    };
    for (const LayoutCase& c : cases) {
        Document document;
        ASSERT_EQ(document.Parse(c.text), 1) << ::testing::PrintToString(Text(c.text));
        EXPECT_EQ(document.ToText(), c.compact);
        EXPECT_EQ(Styled(document), c.styled);
    }
}

TEST(Layouts, StyledIndentIsDepthTimesStep) {
    // With indent 2 and step 3 the member stands at 2+3=5 blanks, the elements at 2+2*3=8, and the
    // closing brackets at 5 and 2. The opening brace gets no indent, although the start indent is
    // 2.
    EXPECT_EQ(Parsed(u"{\"a\":[1,2]}", 2, 3),
              u"{\r\n     \"a\" : [\r\n        1, \r\n        2\r\n     ]\r\n  }");
    // A step of 0 removes the blanks but not the line breaks.
    EXPECT_EQ(Parsed(u"[[1]]", 0, 0), u"[\r\n[1]\r\n]");
}

TEST(Layouts, WriteAppendsAfterWhatIsAlreadyThere) {
    ValueLong number(nullptr);
    number.number = 42;
    Text out = u"n=";
    number.Write(out, 0, 0, 4);
    EXPECT_EQ(out, u"n=42");
    WriteIndent(out, 3);
    // Zero and negative counts add nothing. Taken as an unsigned length, -2 would be an enormous
    // one.
    WriteIndent(out, 0);
    WriteIndent(out, -2);
    EXPECT_EQ(out, u"n=42   ");
}

TEST(Layouts, ADocumentWithoutARootIsTheEmptyText) {
    const Document document;
    EXPECT_EQ(document.ToText(), u"");
}

TEST(Layouts, KeysAreWrittenInOrdinalOrder) {
    Document document;
    // Each value repeats its key, so a value written beside the wrong key would show.
    for (const char16_t* key : {u"b", u"ab", u"a", u"", u"B"}) document.Member(key).SetText(key);
    EXPECT_EQ(document.ToText(), u"{\"\":\"\",\"B\":\"B\",\"a\":\"a\",\"ab\":\"ab\",\"b\":\"b\"}");
}

// Objects of more members than the writer looks ahead by, parsed and built, with the
// members of each size from one to twenty in descending order of their keys.
TEST(Layouts, ObjectsOfManyMembersAreWrittenInKeyOrderBothWays) {
    for (int size = 1; size <= 20; ++size) {
        Text text = u"{", compact = u"{", styled = u"{\r\n";
        Document built;
        // Counts down, so the parsed text and the calls on the built document both give the last
        // key first. For size 3 the text is {"kc":[2],"kb":[1],"ka":[0]}.
        for (int i = size - 1; i >= 0; --i) {
            // All keys begin with k, so only their second unit decides the order. At size 20 it
            // runs from a to t.
            const Text key = u"k" + Text(1, static_cast<char16_t>(u'a' + i));
            // The remainder keeps each number to one digit: member 12 holds 2.
            text += (i == size - 1 ? u"\"" : u",\"") + key + u"\":[" + Text(1, static_cast<char16_t>(u'0' + i % 10)) + u"]";
            built.Member(key.c_str()).SetText(key.c_str());
        }
        text += u"}";
        Text builtCompact = u"{";
        // The expected texts are put together in rising order, the reverse of the input. Each
        // array holds one number, so in the styled text every member takes a single line.
        for (int i = 0; i < size; ++i) {
            const Text key = u"k" + Text(1, static_cast<char16_t>(u'a' + i));
            const Text digit(1, static_cast<char16_t>(u'0' + i % 10));
            const bool last = i + 1 == size;
            compact += u"\"" + key + u"\":[" + digit + (last ? u"]" : u"],");
            styled += u"    \"" + key + u"\" : [" + digit + (last ? u"]\r\n" : u"],\r\n");
            builtCompact += u"\"" + key + u"\":\"" + key + (last ? u"\"" : u"\",");
        }
        Document parsed;
        ASSERT_EQ(parsed.Parse(text.c_str()), 1) << size;
        EXPECT_EQ(parsed.ToText(), compact + u"}") << size;
        EXPECT_EQ(Styled(parsed), styled + u"}") << size;
        EXPECT_EQ(built.ToText(), builtCompact + u"}") << size;
    }
}

struct EscapeCase {
    char16_t unit;
    const char16_t* written;  // between the quotes
};

TEST(Escapes, EachUnitIsWrittenAsTheTableSays) {
    // Units without a short escape are written as a backslash, u and four lowercase hex digits if
    // they lie below 0x20 or from 0x7F to 0xFF. From 0x100 on they are written unchanged, and so
    // is either half of a surrogate pair on its own.
    const EscapeCase cases[] = {
        {0x22, u"\\\""}, {0x5C, u"\\\\"}, {0x2F, u"\\/"}, {0x08, u"\\b"}, {0x0C, u"\\f"},
        {0x0A, u"\\n"}, {0x0D, u"\\r"}, {0x09, u"\\t"}, {0x01, u"\\u0001"}, {0x0B, u"\\u000b"},
        {0x1F, u"\\u001f"}, {0x20, u" "}, {0x41, u"A"}, {0x7E, u"~"}, {0x7F, u"\\u007f"},
        {0x80, u"\\u0080"}, {0xE9, u"\\u00e9"}, {0xFF, u"\\u00ff"}, {0x100, u"\x100"},
        {0x4E2D, u"\x4E2D"}, {0xD83D, u"\xD83D"}, {0xDE00, u"\xDE00"}, {0xFFFF, u"\xFFFF"},
    };
    for (const EscapeCase& c : cases) {
        Text out;
        WriteQuoted(out, Text(1, c.unit));
        EXPECT_EQ(out, u"\"" + Text(c.written) + u"\"") << "unit " << std::hex << c.unit;
    }
}

TEST(Escapes, AMixedTextAndATextWithANul) {
    ValueString text(nullptr);
    text.text = u"\"\\/\t\x0B\x7F\xE9\x4E2D";
    Text out;
    // The styled flag and the indent of 8 leave no trace in a plain text value.
    text.Write(out, 1, 8, 4);
    EXPECT_EQ(out, u"\"\\\"\\\\\\/\\t\\u000b\\u007f\\u00e9\x4E2D\"");

    // The length keeps the NUL in the text, yet writing stops there, so cd does not appear.
    text.text = Text(u"ab\0cd", 5);
    out.clear();
    text.Write(out, 0, 0, 4);
    EXPECT_EQ(out, u"\"ab\"");
    out.clear();
    WriteQuoted(out, u"");
    EXPECT_EQ(out, u"\"\"");
}

// Texts of eight units and more are scanned eight at a time where the build has SSE2,
// the last eight overlapping the ones before: each unit, in the first and last places
// of a lane and of the text, is written as it is on its own.
TEST(Escapes, EachUnitAnywhereInALongerTextIsWrittenAsOnItsOwn) {
    struct Filler {
        Text units;
        std::vector<size_t> places;
    };
    // Both fillers hold a unit above 0xFF, so escaped and unchanged units meet in one lane. In the
    // 17-unit text the last eight start at place 9, which is why 9 and 16 are tried besides the
    // edges of the first two lanes.
    const Filler fillers[] = {
        {u"abcd\u4E2Defg", {0, 3, 7}},                          // one lane
        {u"abcdefgh\u4E2Dijklmnop", {0, 1, 7, 8, 9, 12, 15, 16}},  // two lanes and a unit
    };
    // The counter is wider than a unit because a char16_t would wrap from 0xFFFF to 0 and the loop
    // would never end. It starts at 1 since a NUL ends the text.
    for (uint32_t unit = 1; unit <= 0xFFFF; ++unit) {
        Text alone;
        WriteQuoted(alone, Text(1, static_cast<char16_t>(unit)));
        // Strips the quotes, leaving the bare unit or its escape.
        const Text written = alone.substr(1, alone.size() - 2);
        for (const Filler& filler : fillers)
            for (const size_t place : filler.places) {
                Text text = filler.units;
                text[place] = static_cast<char16_t>(unit);
                Text out;
                WriteQuoted(out, text);
                // Only the replaced place may differ: a line feed at place 3 of the first filler
                // gives abc, the escape \n, then the rest from place 4 on. Being fatal, it stops
                // at the first mismatch instead of reporting thousands.
                ASSERT_EQ(out, u"\"" + filler.units.substr(0, place) + written + filler.units.substr(place + 1) + u"\"")
                    << "unit " << std::hex << unit << " at " << std::dec << place;
            }
    }
}

TEST(Escapes, RunsOfEscapesAndOfUnitsAboveU00FF) {
    // One unit longer than a lane of eight, so a run of unchanged units crosses a lane's edge;
    // doubled below, it makes eighteen.
    const Text japanese = u"\x65E5\x672C\x8A9E\x306E\x30C6\x30AD\x30B9\x30C8\x3002";  // nine units
    Text out;
    // Between the Japanese runs stand five units that all need an escape, so the output grows at
    // each of them in turn.
    WriteQuoted(out, u"http://t.example.jp/" + japanese + u"/\"\"//" + japanese + japanese + u"\x7F\n");
    EXPECT_EQ(out, u"\"http:\\/\\/t.example.jp\\/" + japanese + u"\\/\\\"\\\"\\/\\/" + japanese + japanese +
                       u"\\u007f\\n\"");
}

TEST(Escapes, EveryUnitButNulSurvivesWritingAndReadingBack) {
    for (uint32_t unit = 1; unit <= 0xFFFF; ++unit) {
        Text out;
        WriteQuoted(out, Text(1, static_cast<char16_t>(unit)));
        Document document;
        // Escaped units go through the parser's decoding and the others are read as they are; both
        // must give back the same single unit.
        ASSERT_EQ(document.Parse(out.c_str()), 1) << "unit " << std::hex << unit;
        // Checked first, because building a Text from a null pointer is undefined.
        ASSERT_NE(document.AsText(), nullptr);
        ASSERT_EQ(Text(document.AsText()), Text(1, static_cast<char16_t>(unit)));
    }
}

}  // namespace
}  // namespace TarnJson
