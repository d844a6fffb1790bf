// The parser: whole texts through Document::Parse, and single attempts through the
// value classes' Parse.
#include "json/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "json/value.h"
#include "tests/case_name.h"

namespace TarnJson {
namespace {

struct DocumentCase {
    const char* name;
    const char16_t* text;     // nullptr: no text at all
    int result;
    ValueType root;           // TypeNone: no root
    const char16_t* written;  // the root in the compact layout
    int32_t code;
    int32_t line;
    int32_t column;
};

std::ostream& operator<<(std::ostream& os, const DocumentCase& c) {
    return os << ::testing::PrintToString(c.text ? Text(c.text) : Text(u"(none)"));
}

class DocumentParse : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(DocumentParse, GivesTheResultRootAndErrorRecord) {
    const DocumentCase& c = GetParam();
    Document document;
    EXPECT_EQ(document.Parse(c.text), c.result);
    if (c.root == TypeNone) {
        EXPECT_EQ(document.Target(), nullptr);
    } else {
        ASSERT_NE(document.Target(), nullptr);
        EXPECT_EQ(document.Target()->Type(), c.root);
        EXPECT_EQ(document.Target()->Parent(), nullptr);
    }
    EXPECT_EQ(document.ToText(), c.written);
    EXPECT_EQ(document.error.code, c.code);
    EXPECT_EQ(document.error.line, c.line);
    EXPECT_EQ(document.error.column, c.column);
}

// After a failure the error is the object attempt's, so a text that does not start with
// a brace reports 1 at its first non-blank unit; after a success it is what the last
// failed attempt left (10 for an object root, 3 for an array root, none otherwise).
const DocumentCase DocumentCases[] = {
    {"NoText", nullptr, 0, TypeNone, u"", 1, 1, 1},
    {"Empty", u"", 0, TypeNone, u"", 1, 1, 1},
    {"OnlyBlanks", u"   ", 0, TypeNone, u"", 1, 1, 4},
    {"NullIsNoRoot", u"null", 0, TypeNone, u"", 1, 1, 1},
    {"TrueRoot", u"true", 1, TypeBool, u"true", 0, -1, -1},
    {"WordIgnoresWhatFollows", u"falsehood", 1, TypeBool, u"false", 0, -1, -1},
    {"BlankBeforeTrue", u" true", 0, TypeNone, u"", 1, 1, 2},
    {"DigitsThenLetters", u"123abc", 1, TypeLong, u"123", 0, -1, -1},
    {"FractionStopsAtThePoint", u"1.5", 1, TypeLong, u"1", 0, -1, -1},
    {"LeadingZeros", u"007", 1, TypeLong, u"7", 0, -1, -1},
    {"WrapsPastInt32Max", u"2147483648", 1, TypeLong, u"-2147483648", 0, -1, -1},
    {"TwoToThe32IsZero", u"4294967296", 1, TypeLong, u"0", 0, -1, -1},
    {"LoneMinus", u"-", 0, TypeNone, u"", 1, 1, 1},
    {"MinusThenLetter", u"-x", 0, TypeNone, u"", 1, 1, 1},
    {"StringWithEscape", u"\"a\\u0041b\"", 1, TypeString, u"\"aAb\"", 0, -1, -1},
    {"EscapedNul", u"\"\\u0000\"", 0, TypeNone, u"", 1, 1, 1},
    {"EmptyArray", u"[]", 1, TypeArray, u"[]", 3, 1, 1},
    {"EmptyObject", u"{}", 1, TypeObject, u"{}", 10, 1, 1},
    {"BlankArray", u"[ ]", 1, TypeArray, u"[]", 3, 1, 1},
    {"ArrayTrailingComma", u"[1,2,]", 0, TypeNone, u"", 1, 1, 1},
    {"ArrayMissingComma", u"[1 2]", 0, TypeNone, u"", 1, 1, 1},
    {"ArrayWordThenLetter", u"[truex]", 0, TypeNone, u"", 1, 1, 1},
    {"ObjectTrailingComma", u"{\"a\":1,}", 0, TypeNone, u"", 3, 1, 8},
    {"MissingColon", u"{\"a\" 1}", 0, TypeNone, u"", 6, 1, 6},
    {"ObjectMissingComma", u"{\"a\":1 \"b\":2}", 0, TypeNone, u"", 7, 1, 8},
    {"UnfinishedWord", u"{\"a\":tru}", 0, TypeNone, u"", 9, 1, 6},
    {"UnquotedKey", u"{a:1}", 0, TypeNone, u"", 3, 1, 2},
    {"RepeatedKeyKeepsTheLast", u"{\"a\":1,\"a\":2}", 1, TypeObject, u"{\"a\":2}", 10, 1, 1},
    {"KeysInOrder", u"{\"b\":1,\"a\":2}", 1, TypeObject, u"{\"a\":2,\"b\":1}", 10, 1, 1},
    {"EmptyKey", u"{\"\":1}", 1, TypeObject, u"{\"\":1}", 10, 1, 1},
    {"UnknownEscape", u"{\"a\":\"x\\q\"}", 0, TypeNone, u"", 8, 1, 9},
    {"ShortUnicodeEscape", u"{\"a\":\"\\u004\"}", 0, TypeNone, u"", 8, 1, 8},
    {"LoneSurrogateEscapeKept", u"{\"a\":\"\\uD83D\"}", 1, TypeObject, u"{\"a\":\"\xD83D\"}", 10, 1, 1},
    {"MemberLoneMinus", u"{\"a\":-}", 0, TypeNone, u"", 9, 1, 7},
    {"MinusAtTheEnd", u"{\"a\":-", 0, TypeNone, u"", 5, 1, 7},
    {"UnicodeEscapeAtTheEnd", u"{\"a\":\"\\u41", 0, TypeNone, u"", 4, 1, 11},
    {"BackslashAtTheEnd", u"{\"a\":\"x\\", 0, TypeNone, u"", 8, 1, 9},
    {"LoneBrace", u"{", 0, TypeNone, u"", 3, 1, 2},
    {"LoneBracket", u"[", 0, TypeNone, u"", 1, 1, 1},
    {"ValueMissingAtTheEnd", u"{\"a\":", 0, TypeNone, u"", 9, 1, 6},
    {"ObjectUnclosed", u"{\"a\":1", 0, TypeNone, u"", 7, 1, 7},
    {"BlankBeforeObject", u" {\"a\":null}", 1, TypeObject, u"{\"a\":null}", 10, 1, 2},
    {"TextAfterTheObject", u"{\"a\":[1,2]} trailing", 1, TypeObject, u"{\"a\":[1,2]}", 10, 1, 1},
    // Lines and columns: a line feed starts a line; a carriage return or a tab is one column.
    {"LineFeedStartsALine", u"{\n  \"a\": x\n}", 0, TypeNone, u"", 9, 2, 8},
    {"CarriageReturnAndTabAreColumns", u"{\r\n\t\"a\" 1}", 0, TypeNone, u"", 6, 2, 6},
    {"BlankLines", u"{\"a\":1,\n\n\"b\"}", 0, TypeNone, u"", 6, 3, 4},
    // Raw controls inside a string are part of its text.
    {"RawControlsInAString", u"\"a\tb\nc\"", 1, TypeString, u"\"a\\tb\\nc\"", 0, -1, -1},
    {"RawLineFeedInAMember", u"{\"a\":\"x\ny\"}", 1, TypeObject, u"{\"a\":\"x\\ny\"}", 10, 1, 1},
    {"BlanksAllAround", u"\t\r\n [ 1 , [ ] , { } , \"s\" , null , false ]", 1, TypeArray,
     u"[1,[],{},\"s\",null,false]", 3, 2, 2},
};

INSTANTIATE_TEST_SUITE_P(Texts, DocumentParse, ::testing::ValuesIn(DocumentCases), mirel::CaseName());

// More members than a handful, in scattered order, every third key twice: the object
// holds each key once, in order, with the value of its last occurrence, and takes new
// members in their places afterwards.
TEST(DocumentParse, ObjectOfManyMembersKeepsTheLastValueOfARepeatedKey) {
    constexpr int Count = 40;
    const auto member = [](int key, int value) {
        char text[24];
        std::snprintf(text, sizeof text, "\"k%02d\":%d", key, value);
        return std::string(text);
    };
    std::string text = "{";
    for (int i = 0; i < Count; ++i) text += (i ? "," : "") + member((i * 17) % Count, 1);
    for (int key = 0; key < Count; key += 3) text += "," + member(key, 2);
    text += "}";
    std::string expected = "{";
    for (int key = 0; key < Count; ++key) {
        if (key == 20) expected += "\"k19x\":null,";
        expected += member(key, key % 3 == 0 ? 2 : 1) + ",";
    }
    expected += "\"zz\":null}";

    Document document;
    ASSERT_EQ(document.Parse(Text(text.begin(), text.end()).c_str()), 1);
    document.Member(u"zz");
    document.Member(u"k19x");
    EXPECT_EQ(document.ToText(), Text(expected.begin(), expected.end()));
    EXPECT_EQ(document.Member(u"k30").AsNumber(), 2);
    EXPECT_EQ(document.Member(u"k31").AsNumber(), 1);
}

// A large object sorts otherwise than a small one: keys with a long shared start, keys
// that are the start of others, units from 0x8000 up, keys met many times. It holds
// what storing each member in turn leaves: every key once, in ordinal order, with the
// value of its last occurrence.
TEST(DocumentParse, LargeObjectHoldsEachKeyOnceInOrderWithItsLastValue) {
    static constexpr char16_t Units[] = {u'a', u'b', u'_', u'\u8000', u'\uffff', u'\u0101'};
    uint32_t state = 7;
    const auto next = [&state](uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    for (const Text& shared : {Text(), Text(u"k"), Text(u"common_start_")}) {
        std::map<Text, int> expected;
        Text text = u"{";
        for (int i = 0; i < 1500; ++i) {
            Text key = shared;
            for (uint32_t n = next(7); n > 0; --n) key += Units[next(sizeof Units / sizeof Units[0])];
            const int value = static_cast<int>(next(1000));
            expected[key] = value;
            const std::string number = std::to_string(value);
            text += (i ? u",\"" : u"\"") + key + u"\":" + Text(number.begin(), number.end());
        }
        text += u"}";
        Text written = u"{";
        for (const auto& [key, value] : expected) {
            const std::string number = std::to_string(value);
            written += (written.size() > 1 ? u",\"" : u"\"") + key + u"\":" + Text(number.begin(), number.end());
        }
        written += u"}";

        Document document;
        ASSERT_EQ(document.Parse(text.c_str()), 1);
        const auto& root = static_cast<const ValueObject&>(*document.Target());
        EXPECT_EQ(root.Entries().size(), expected.size());
        EXPECT_EQ(document.ToText(), written) << "keys starting with " << ::testing::PrintToString(shared);
    }
}

TEST(DocumentParse, ReplacesAnEarlierRootAndClearsTheEarlierError) {
    Document document;
    ASSERT_EQ(document.Parse(u"{\"a\":"), 0);
    EXPECT_EQ(document.Parse(u"12"), 1);
    EXPECT_EQ(document.error.code, ErrorNone);
    EXPECT_EQ(document.ToText(), u"12");
    EXPECT_EQ(document.Parse(u"[5]"), 1);
    EXPECT_EQ(document.ToText(), u"[5]");
}

TEST(DocumentParse, DoesNotKeepThePointerToTheText) {
    Document document;
    {
        Text text = u"{\"k\":\"value\"}";
        ASSERT_EQ(document.Parse(text.c_str()), 1);
        text.assign(text.size(), u'#');
    }
    EXPECT_EQ(document.ToText(), u"{\"k\":\"value\"}");
}

// The text is not copied, so the earlier root may hold it: it must still be there while
// the attempts read it.
TEST(DocumentParse, ReadsATextThatLiesInItsOwnEarlierRoot) {
    const struct {
        const char16_t* outer;  // member "inner" holds the text parsed next
        int result;
        const char16_t* written;
        int32_t code;
        int32_t column;
    } cases[] = {
        {u"{\"inner\":\"[1,{\\\"a\\\":\\\"long enough to need its own storage\\\"}]\"}", 1,
         u"[1,{\"a\":\"long enough to need its own storage\"}]", ErrorExpectedString, 1},
        {u"{\"inner\":\"{\\\"a\\\":[1,2,3,4,5,6,7,8,9,10]} trailing\"}", 1,
         u"{\"a\":[1,2,3,4,5,6,7,8,9,10]}", ErrorExpectedArray, 1},
        {u"{\"inner\":\"{\\\"a\\\": unfinished and long enough\"}", 0, u"", ErrorExpectedValue, 7},
    };
    for (const auto& c : cases) {
        Document document;
        ASSERT_EQ(document.Parse(c.outer), 1) << ::testing::PrintToString(Text(c.outer));
        EXPECT_EQ(document.Parse(document.Member(u"inner").AsText()), c.result);
        EXPECT_EQ(document.ToText(), c.written);
        EXPECT_EQ(document.error.code, c.code);
        EXPECT_EQ(document.error.line, 1);
        EXPECT_EQ(document.error.column, c.column);
    }
}

// One attempt: a value of one class reads the text from its first unit.
struct AttemptCase {
    const char* name;
    ValueType kind;
    const char16_t* text;
    int result;
    int32_t offset;  // where reading stopped
    int32_t code;
    int32_t line;
    int32_t column;
};

std::ostream& operator<<(std::ostream& os, const AttemptCase& c) {
    return os << "kind " << c.kind << " " << ::testing::PrintToString(Text(c.text));
}

class SingleAttempt : public ::testing::TestWithParam<AttemptCase> {};

TEST_P(SingleAttempt, RecordsItsOwnError) {
    const AttemptCase& c = GetParam();
    const Text text = c.text;
    Arena arena;
    Reader reader(text.c_str(), arena);
    const std::unique_ptr<Value> value = CreateValue(c.kind, nullptr);
    EXPECT_EQ(value->Parse(reader), c.result);
    EXPECT_EQ(reader.Offset(), c.offset);
    EXPECT_EQ(reader.AtEnd(), reader.Offset() == static_cast<int32_t>(text.size()));
    EXPECT_EQ(reader.error.code, c.code);
    EXPECT_EQ(reader.error.line, c.line);
    EXPECT_EQ(reader.error.column, c.column);
}

const AttemptCase AttemptCases[] = {
    // What the attempts behind the masked root errors recorded.
    {"EscapedNul", TypeString, u"\"\\u0000\"", 0, 1, 8, 1, 3},
    {"ArrayTrailingComma", TypeArray, u"[1,2,]", 0, 5, 9, 1, 6},
    {"ArrayMissingComma", TypeArray, u"[1 2]", 0, 3, 7, 1, 4},
    {"ArrayWordThenLetter", TypeArray, u"[truex]", 0, 5, 7, 1, 6},
    {"NumberLoneMinus", TypeLong, u"-", 0, 1, 5, 1, 2},
    {"ArrayGivenAnObject", TypeArray, u"{}", 0, 0, 10, 1, 1},
    {"ObjectGivenAnArray", TypeObject, u"[]", 0, 0, 1, 1, 1},
    {"ArrayUnclosedOverLines", TypeArray, u"[\n1,\n", 0, 5, 9, 3, 1},
    {"StringUnclosed", TypeString, u"\"abc", 0, 1, 4, 1, 5},
    {"StringGivenNothing", TypeString, u"", 0, 0, 3, 1, 1},
    {"NulEndsTheText", TypeString, u"\"a\0b\"", 0, 1, 4, 1, 3},
    // Failures that record nothing, so that a container records its own code.
    {"NumberMinusThenLetter", TypeLong, u"-x", 0, 1, 0, -1, -1},
    {"NumberPlusSign", TypeLong, u"+1", 0, 0, 0, -1, -1},
    {"BoolAfterABlank", TypeBool, u" true", 0, 0, 0, -1, -1},
    {"BoolCapitalised", TypeBool, u"True", 0, 0, 0, -1, -1},
    {"BoolUnfinished", TypeBool, u"fals", 0, 0, 0, -1, -1},
    {"NullUnfinished", TypeNull, u"nul", 0, 0, 0, -1, -1},
    // Words do not look at what follows them; strings, arrays and objects skip blanks first.
    {"NullThenLetter", TypeNull, u"nullx", 1, 4, 0, -1, -1},
    {"BoolThenComma", TypeBool, u"false,", 1, 5, 0, -1, -1},
    {"StringAfterBlanks", TypeString, u" \r\n\t\"s\" ", 1, 7, 0, -1, -1},
    {"ArrayAfterBlanks", TypeArray, u"  [ ]x", 1, 5, 0, -1, -1},
    {"ObjectAfterALineFeed", TypeObject, u"\n{ }", 1, 4, 0, -1, -1},
    {"EmptyArray", TypeArray, u"[]", 1, 2, 0, -1, -1},
};

INSTANTIATE_TEST_SUITE_P(Texts, SingleAttempt, ::testing::ValuesIn(AttemptCases), mirel::CaseName());

TEST(NumberParse, ReadsDigitsModuloTwoToThe32) {
    const struct {
        const char16_t* text;
        int result;
        int32_t number;
        int32_t offset;
    } cases[] = {
        {u"007", 1, 7, 3},
        {u"-0", 1, 0, 2},
        {u"2147483647", 1, 2147483647, 10},
        {u"2147483648", 1, std::numeric_limits<int32_t>::min(), 10},
        {u"4294967295", 1, -1, 10},
        {u"4294967296", 1, 0, 10},
        {u"-2147483648", 1, std::numeric_limits<int32_t>::min(), 11},
        {u"99999999999999999999", 1, 1661992959, 20},
        {u"1.5", 1, 1, 1},
        {u"12e3", 1, 12, 2},
        {u"-x", 0, 0, 1},
    };
    for (const auto& c : cases) {
        Arena arena;
        Reader reader(c.text, arena);
        ValueLong number(nullptr);
        number.number = 99;
        EXPECT_EQ(number.Parse(reader), c.result) << ::testing::PrintToString(Text(c.text));
        EXPECT_EQ(number.number, c.number) << ::testing::PrintToString(Text(c.text));
        EXPECT_EQ(reader.Offset(), c.offset) << ::testing::PrintToString(Text(c.text));
        EXPECT_FALSE(reader.error.Recorded());
    }
}

TEST(StringParse, DecodesEveryEscapeAndRejectsTheOthersAtTheLetter) {
    const struct {
        const char16_t* text;
        int result;
        Text read;
        int32_t column;  // of the failure; -1 on success
    } cases[] = {
        {u"\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", 1, u"\"/\\\b\f\n\r\t", -1},
        {u"\"\\u00e9\\u00E9\\uABCD\\uabcd\"", 1, u"\xE9\xE9\xABCD\xABCD", -1},
        {u"\"\\uD83D\\uDE00 \\uDE00\"", 1, u"\xD83D\xDE00 \xDE00", -1},
        {u"\"\\x\"", 0, {}, 3},
        {u"\"ab\\U0041\"", 0, {}, 5},
        {u"\"\\u12G4\"", 0, {}, 3},
        {u"\"\\u0000\"", 0, {}, 3},
        {u"\"\\u", 0, {}, 3},
        {u"\"\\u00", 0, {}, 3},  // cut short with only zeros: 0, not an unterminated string
    };
    for (const auto& c : cases) {
        const Text text = c.text;
        Arena arena;
        Reader reader(text.c_str(), arena);
        ValueString string(nullptr);
        ASSERT_EQ(string.Parse(reader), c.result) << ::testing::PrintToString(text);
        if (c.result) {
            EXPECT_EQ(string.text, c.read);
            EXPECT_EQ(reader.Offset(), static_cast<int32_t>(text.size()));
        } else {
            EXPECT_EQ(reader.error.code, ErrorInvalidEscape);
            EXPECT_EQ(reader.error.column, c.column) << ::testing::PrintToString(text);
        }
    }
}

// Strings of escapes one after another, between plain runs and without, are decoded
// in a buffer that strings read later reuse: from the longest down, as values and as
// keys, each comes out whole and no longer than it is.
TEST(StringParse, DecodesRunsOfEscapesInABufferThatLaterStringsReuse) {
    static const char16_t* const Pieces[][2] = {
        {u"\\/", u"/"}, {u"\\u65E5", u"\x65E5"}, {u"ab", u"ab"}, {u"\\u00e9\\n", u"\xE9\n"}, {u"x", u"x"}};
    std::vector<std::pair<Text, Text>> strings;  // as written, as read
    for (int length = 80; length >= 0; length -= 3) {
        Text written;
        Text read;
        for (int i = 0; i < length; ++i) {
            const auto& piece = Pieces[(i * 7 + length) % 5];
            written += piece[0];
            read += piece[1];
        }
        strings.emplace_back(written, read);
    }
    Text text = u"[";
    for (const auto& [written, read] : strings)
        text += (text.size() > 1 ? u",{\"" : u"{\"") + written + u"\":\"" + written + u"\"}";
    text += u"]";
    Document document;
    ASSERT_EQ(document.Parse(text.c_str()), 1);
    const auto& array = static_cast<const ValueArray&>(*document.Target());
    ASSERT_EQ(array.Count(), static_cast<int32_t>(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i) {
        const auto& object = static_cast<const ValueObject&>(array.At(static_cast<int32_t>(i)));
        const MemberEntry* entry = object.Find(strings[i].second);
        ASSERT_NE(entry, nullptr) << "string " << i;
        EXPECT_EQ(static_cast<const ValueString&>(*entry->value).text, strings[i].second) << "string " << i;
    }
}

// A string's units are scanned several at a time where the machine allows: a quote, a
// backslash or the end of the text is found at every place in a block and at every
// alignment of the string, and units that share a byte with a quote or a backslash are
// plain. Each string is read as a member value and as a key, then cut short by the end.
TEST(StringParse, FindsTheCloserEscapeAndEndAtEveryPlaceAndAlignment) {
    static constexpr char16_t Plain[] = {u'a', u'\x0122', u'\x225C', u'\x2200', u'\x5C00', u'\xFFFF', u'\x7F', u' '};
    for (int lead = 0; lead < 8; ++lead) {
        for (int length = 0; length < 40; ++length) {
            Text units;
            for (int i = 0; i < length; ++i) units += Plain[(i * 5 + lead) % 8];
            const Text blanks(static_cast<size_t>(lead), u' ');
            const std::string where = "lead " + std::to_string(lead) + ", length " + std::to_string(length);
            for (const bool escape : {false, true}) {
                const Text value = escape ? units + u"\\n" + units : units;
                const Text read = escape ? units + u"\n" + units : units;
                Document document;
                ASSERT_EQ(document.Parse((blanks + u"{\"k\":\"" + value + u"\",\"" + value + u"\":1}").c_str()), 1) << where;
                EXPECT_EQ(Text(document.Member(u"k").AsText()), read) << where;
                EXPECT_EQ(document.Member(read.c_str()).AsNumber(), 1) << where;
            }
            Document cut;
            ASSERT_EQ(cut.Parse((blanks + u"{\"k\":\"" + units).c_str()), 0) << where;
            EXPECT_EQ(cut.error.code, ErrorUnterminatedString) << where;
            EXPECT_EQ(cut.error.column, lead + 7 + length) << where;
        }
    }
}

// The same where a string runs into the next page of memory: a scan that may read past
// the end of the text in its block of eight must still find its closing quote there.
TEST(StringParse, FindsTheCloserWhereTheStringCrossesAPage) {
    constexpr size_t PageUnits = 4096 / sizeof(char16_t);
    std::vector<char16_t> memory(4 * PageUnits);
    const auto address = reinterpret_cast<uintptr_t>(memory.data());
    const size_t boundary = (PageUnits * sizeof(char16_t) - address % (PageUnits * sizeof(char16_t))) / sizeof(char16_t) + PageUnits;
    const Text text = u"{\"k\":\"abcdefghijklmnopqrstuvwxyz\\tABCDEFGH\"}";
    for (size_t shift = 0; shift < 48; ++shift) {
        char16_t* start = memory.data() + boundary - shift;
        std::copy(text.begin(), text.end(), start);
        start[text.size()] = u'\0';
        Document document;
        ASSERT_EQ(document.Parse(start), 1) << "shift " << shift;
        EXPECT_EQ(Text(document.Member(u"k").AsText()), u"abcdefghijklmnopqrstuvwxyz\tABCDEFGH") << "shift " << shift;
        start[text.size() - 2] = u'\0';  // the closing quote, now the end of the text
        ASSERT_EQ(document.Parse(start), 0) << "shift " << shift;
        EXPECT_EQ(document.error.code, ErrorUnterminatedString) << "shift " << shift;
    }
}

// Where assertions are on (the native, sanitizer and fuzz trees) the reader's invariants
// are checked as it runs: a second failure recorded in one attempt stops the program.
TEST(ReaderDeathTest, StopsAtASecondFailureOfOneAttemptWhereAssertionsAreOn) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are off in this tree";
#else
    Arena arena;
    Reader reader(u"x", arena);
    reader.Fail(ErrorExpectedValue);
    EXPECT_DEATH(reader.Fail(ErrorExpectedObject), "Recorded");
#endif
}

}  // namespace
}  // namespace TarnJson
