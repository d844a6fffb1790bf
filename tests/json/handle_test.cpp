// Handles: lookups that add members, conversions, reads and SetText.
#include "json/value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "counted_value.h"

namespace TarnJson {
namespace {

using Testing::Counted;
using Testing::DestructionLog;

// AsText as a comparable value: nullopt for none.
std::optional<Text> TextOf(const Handle& handle) {
    // AsText tells "no text" from "an empty text" by its pointer, and the optional keeps that
    // difference: a null member gives nullopt, while the member "" gives an empty Text. The
    // characters are copied, so the result can be compared after the document has changed.
    const char16_t* text = handle.AsText();
    return text ? std::optional<Text>(text) : std::nullopt;
}

// Both pointers have to be null. A handle that still has a parent or a target designates something
// and does not count as empty.
bool IsEmpty(const Handle& handle) { return !handle.Parent() && !handle.Target(); }

// A document parsed from text, for tests that look at what lookups leave behind. Parse
// fails the test when the text does not parse; callers stop there (ASSERT_NO_FATAL_FAILURE).
class ParsedDocument : public ::testing::Test {
protected:
    void Parse(const char16_t* text) { ASSERT_EQ(document.Parse(text), 1); }
    Text Written() const { return document.ToText(); }

    Document document;
};

TEST_F(ParsedDocument, ReadsTheMembersThatTheExportsUse) {
    ASSERT_NO_FATAL_FAILURE(
        Parse(u"{\"endtime\":{\"wYear\":2013,\"wMonth\":12},\"passport\":\"abc\",\"email\":\"a@b.c\"}"));
    EXPECT_EQ(TextOf(document.Member(u"passport")), u"abc");
    EXPECT_EQ(TextOf(document.Member(u"email")), u"a@b.c");
    EXPECT_EQ(document.Member(u"endtime").Member(u"wYear").AsNumber(), 2013);
    EXPECT_EQ(document.Member(u"endtime").Member(u"wMonth").AsNumber(), 12);
    // Members are written in key order, not in the order of the input: the text had endtime,
    // passport, email, and wYear before wMonth.
    EXPECT_EQ(Written(),
              u"{\"email\":\"a@b.c\",\"endtime\":{\"wMonth\":12,\"wYear\":2013},\"passport\":\"abc\"}");
}

TEST_F(ParsedDocument, LookingUpMissingMembersAddsThemWithNull) {
    ASSERT_NO_FATAL_FAILURE(Parse(u"{\"passport\":\"abc\"}"));
    // Two additions happen in this chain. The first lookup adds "endtime" as null; the second
    // needs an object to look in, so that null becomes an object, which then gets "wYear" as null.
    const Handle year = document.Member(u"endtime").Member(u"wYear");
    EXPECT_EQ(year.AsNumber(), 0);
    EXPECT_EQ(year.Target()->Type(), TypeNull);
    EXPECT_EQ(Written(), u"{\"endtime\":{\"wYear\":null},\"passport\":\"abc\"}");
}

TEST_F(ParsedDocument, TwoLookupsOfAMissingKeyAddOneMember) {
    ASSERT_NO_FATAL_FAILURE(Parse(u"{}"));
    const Handle first = document.Member(u"k");
    const Handle second = document.Member(u"k");
    // The first lookup leaves a real member behind, so the second finds it and both handles share
    // one target.
    EXPECT_EQ(first.Target(), second.Target());
    EXPECT_EQ(Written(), u"{\"k\":null}");
}

TEST_F(ParsedDocument, KeysMatchExactlyAndCaseSensitively) {
    ASSERT_NO_FATAL_FAILURE(Parse(u"{\"passport\":\"abc\"}"));
    // The lookup misses and so adds a second member. Upper-case letters sort before lower-case
    // ones, which puts "Passport" first in the written text.
    EXPECT_EQ(TextOf(document.Member(u"Passport")), std::nullopt);
    EXPECT_EQ(Written(), u"{\"Passport\":null,\"passport\":\"abc\"}");
}

TEST_F(ParsedDocument, LookupUnderAStringMemberTurnsItIntoAnObject) {
    ASSERT_NO_FATAL_FAILURE(Parse(u"{\"s\":\"text\",\"t\":1}"));
    // Not const, because a lookup through this handle replaces its own target: the string goes and
    // an object takes its place under "s".
    Handle s = document.Member(u"s");
    const Handle x = s.Member(u"x");
    EXPECT_EQ(s.Target()->Type(), TypeObject);
    EXPECT_EQ(x.Parent(), s.Target());
    // The handle used for the lookup and a fresh lookup from the root must agree on the new
    // object; otherwise the handle would still point at the destroyed string.
    EXPECT_EQ(document.Member(u"s").Target(), s.Target());
    EXPECT_EQ(Written(), u"{\"s\":{\"x\":null},\"t\":1}");
}

TEST_F(ParsedDocument, LookupUnderAnArrayElementReplacesItAtItsIndex) {
    ASSERT_NO_FATAL_FAILURE(Parse(u"{\"list\":[1,7,3]}"));
    auto& list = static_cast<ValueArray&>(*document.Member(u"list").Target());
    Handle element = list.At(1);  // a handle made from a value: its parent and itself
    EXPECT_EQ(element.Parent(), &list);
    EXPECT_EQ(element.AsNumber(), 7);
    element.Member(u"k");
    EXPECT_EQ(list.Count(), 3);
    // The new object takes over slot 1 and its own record of its position says so too, while the
    // neighbours 1 and 3 stay where they were.
    EXPECT_EQ(&list.At(1), element.Target());
    EXPECT_EQ(list.At(1).Position().Index(), 1);
    EXPECT_EQ(Written(), u"{\"list\":[1,{\"k\":null},3]}");

    Handle last = list.At(2);
    last.SetText(u"t");
    EXPECT_EQ(Written(), u"{\"list\":[1,{\"k\":null},\"t\"]}");
}

TEST(DocumentMember, OnAnEmptyDocumentMakesAnObjectRoot) {
    Document document;
    const Handle a = document.Member(u"a");
    // Asserted rather than expected, since the next line reads through the pointer.
    ASSERT_NE(document.Target(), nullptr);
    EXPECT_EQ(document.Target()->Type(), TypeObject);
    EXPECT_EQ(a.Parent(), document.Target());
    ASSERT_NE(a.Target(), nullptr);
    EXPECT_EQ(a.Target()->Type(), TypeNull);
    EXPECT_EQ(document.ToText(), u"{\"a\":null}");
}

TEST(DocumentMember, OnANonObjectRootGivesTheEmptyHandleAndChangesNothing) {
    // The inputs are in compact form, so each one also serves as the expected output below.
    for (const char16_t* text : {u"[1]", u"\"s\"", u"5", u"true", u"[]"}) {
        Document document;
        ASSERT_EQ(document.Parse(text), 1);
        Value* root = document.Target();
        EXPECT_TRUE(IsEmpty(document.Member(u"a")));
        // A root has no container in which it could be replaced, so setting a text leaves it as it
        // is, even when the root is itself a string.
        document.SetText(u"x");
        EXPECT_EQ(document.Target(), root);
        EXPECT_EQ(document.ToText(), text);
    }
}

TEST(DocumentMember, ANullKeyGivesTheEmptyHandleAndChangesNothing) {
    Document empty;
    // The null key is refused before an object root is made, so the document stays without a root.
    EXPECT_TRUE(IsEmpty(empty.Member(nullptr)));
    EXPECT_EQ(empty.Target(), nullptr);
    Document document;
    document.Member(u"a");
    // "a" holds null here and a lookup under it would turn it into an object. The null key must
    // stop that as well, or the text would show an object at "a".
    EXPECT_TRUE(IsEmpty(document.Member(u"a").Member(nullptr)));
    EXPECT_EQ(document.ToText(), u"{\"a\":null}");
}

TEST(EmptyHandleTest, DesignatesNothingAndStaysEmpty) {
    Handle empty = EmptyHandle();
    EXPECT_TRUE(IsEmpty(empty));
    EXPECT_TRUE(IsEmpty(empty.Member(u"a")));
    empty.SetText(u"x");
    EXPECT_TRUE(IsEmpty(empty));
    EXPECT_EQ(empty.AsText(), nullptr);
    EXPECT_EQ(empty.AsNumber(), 0);
}

struct ReadCase {
    const char16_t* member;  // the JSON text of member "k"
    std::optional<Text> text;
    int32_t number;
};

// There is no conversion between kinds: the string "42" reads as number 0, and the number 42 has
// no text. A result of 0 therefore does not tell a real zero from a value that is no number.
TEST(Reads, GiveATextOnlyForStringsAndANumberOnlyForNumbers) {
    const ReadCase cases[] = {
        {u"\"42\"", u"42", 0}, {u"42", std::nullopt, 42}, {u"-7", std::nullopt, -7},
        {u"true", std::nullopt, 0}, {u"null", std::nullopt, 0}, {u"[1]", std::nullopt, 0},
        {u"{\"k\":1}", std::nullopt, 0}, {u"\"\"", u"", 0},
    };
    for (const ReadCase& c : cases) {
        Document document;
        // The value is wrapped in an object because a lookup on any other root gives the empty
        // handle.
        ASSERT_EQ(document.Parse((u"{\"k\":" + Text(c.member) + u"}").c_str()), 1);
        const Handle k = document.Member(u"k");
        EXPECT_EQ(TextOf(k), c.text) << ::testing::PrintToString(Text(c.member));
        EXPECT_EQ(k.AsNumber(), c.number) << ::testing::PrintToString(Text(c.member));
    }
}

TEST(SetText, ReplacesAMemberOfAnyKindByAStringAtTheSameKey) {
    // The list includes a string, which already has the right kind. The neighbours "a" and "z"
    // show that only the member between them changes.
    for (const char16_t* member : {u"5", u"\"old\"", u"true", u"null", u"[1,[2]]", u"{\"x\":{}}"}) {
        Document document;
        ASSERT_EQ(document.Parse((u"{\"a\":0,\"k\":" + Text(member) + u",\"z\":0}").c_str()), 1);
        Handle k = document.Member(u"k");
        k.SetText(u"new");
        ASSERT_NE(k.Target(), nullptr);
        EXPECT_EQ(k.Target()->Type(), TypeString);
        EXPECT_EQ(k.Target(), document.Member(u"k").Target());
        EXPECT_EQ(TextOf(k), u"new");
        EXPECT_EQ(document.ToText(), u"{\"a\":0,\"k\":\"new\",\"z\":0}");
    }
}

// A parsed string's text lies in the document's memory; texts stored later get a block
// of their own, which a shorter text reuses.
TEST(SetText, ReplacesTheTextOfAParsedStringAgainAndAgain) {
    Document document;
    ASSERT_EQ(document.Parse(u"{\"k\":\"parsed\",\"z\":\"kept\"}"), 1);
    Handle k = document.Member(u"k");
    // Kept to show that setting a text on a string changes it in place: the value stays the same
    // object throughout, and other handles to it remain valid.
    const Value* string = k.Target();
    // The order matters: 42 characters outgrow the parsed text, then a short and an empty one
    // follow, and the last, with 23, is longer than its predecessor but shorter than the first.
    for (const char16_t* text : {u"a text longer than the one that was parsed", u"short", u"", u"again longer than short"}) {
        k.SetText(text);
        EXPECT_EQ(k.Target(), string);
        EXPECT_EQ(TextOf(k), text);
        EXPECT_EQ(document.ToText(), u"{\"k\":\"" + Text(text) + u"\",\"z\":\"kept\"}");
    }
}

TEST(SetText, WithoutATextStoresTheEmptyText) {
    Document document;
    Handle k = document.Member(u"k");
    k.SetText(u"first");
    // A null text empties the string; it neither removes the member nor turns it back into null.
    k.SetText(nullptr);
    EXPECT_EQ(TextOf(k), u"");
    EXPECT_EQ(document.ToText(), u"{\"k\":\"\"}");
}

TEST(SetText, FillsANewDocumentAsGetUserInfoDoes) {
    Document result;
    // Each call works on a temporary handle, yet the change lands in the document because the
    // handle refers to the member stored there.
    result.Member(u"passport").SetText(u"abc");
    result.Member(u"email").SetText(u"a@b.c");
    result.Member(u"endtime").SetText(u"2013-12-31 23:59:59");
    EXPECT_EQ(result.ToText(),
              u"{\"email\":\"a@b.c\",\"endtime\":\"2013-12-31 23:59:59\",\"passport\":\"abc\"}");
}

// The text or key handed in may lie inside the value that the operation replaces; it is
// taken before that value goes.
TEST(TextsFromTheReplacedValue, AreReadBeforeTheConversion) {
    const struct {
        const char* name;
        const char16_t* text;
        // Takes the handle by reference, so that the change is made through the test's own handle
        // and not a copy.
        void (*change)(Handle& k);
        const char16_t* written;
    } cases[] = {
        {"SetText with a text from inside the replaced object",
         u"{\"k\":{\"x\":\"long enough to need its own storage\"}}",
         [](Handle& k) { k.SetText(Handle(k).Member(u"x").AsText()); },
         u"{\"k\":\"long enough to need its own storage\"}"},
        {"SetText with the string's own text", u"{\"k\":\"long enough to need its own storage\"}",
         [](Handle& k) { k.SetText(k.AsText()); }, u"{\"k\":\"long enough to need its own storage\"}"},
        {"Member with the replaced string as its key", u"{\"k\":\"a key long enough to need storage\"}",
         [](Handle& k) { k.Member(k.AsText()); }, u"{\"k\":{\"a key long enough to need storage\":null}}"},
    };
    for (const auto& c : cases) {
        Document document;
        ASSERT_EQ(document.Parse(c.text), 1) << c.name;
        Handle k = document.Member(u"k");
        c.change(k);
        EXPECT_EQ(document.ToText(), c.written) << c.name;
    }
}

// The value's own handle part goes with the value, so the conversion is made through a
// copy of it.
TEST(ValueAsHandle, LookupAndSetTextThroughAHandleReferenceToTheValue) {
    Document document;
    ASSERT_EQ(document.Parse(u"{\"list\":[1,2],\"n\":5}"), 1);
    auto& list = static_cast<ValueArray&>(*document.Member(u"list").Target());
    // A reference to the handle part inside the element, not a copy. The next line destroys that
    // element, so `element` must not be used afterwards; the test fetches slot 0 again instead.
    Handle& element = list.At(0);
    const Handle k = element.Member(u"k");
    EXPECT_EQ(k.Parent(), &list.At(0));
    Handle& n = *document.Member(u"n").Target();
    n.SetText(u"t");
    EXPECT_EQ(document.ToText(), u"{\"list\":[{\"k\":null},2],\"n\":\"t\"}");
}

class Conversion : public ::testing::Test {
protected:
    // Belongs to the fixture so that it outlives the containers in the test bodies: the counted
    // values they still hold write to it when they are destroyed.
    DestructionLog log;
};

TEST_F(Conversion, ConvertMemberReplacesOnlyThatVeryValue) {
    ValueObject object(nullptr);
    Value& a = object.SetMember(u"a", Counted(&object, log, "a"));
    object.SetMember(u"b", Counted(&object, log, "b"));
    const MemberEntry* entry = object.Find(u"a");

    EXPECT_EQ(object.ConvertMember(a, TypeNull), &a);  // already that kind
    // Names the object as its container but was never stored in it. A matching parent is not
    // enough; the value is recognised by its identity.
    ValueNull stranger(&object);
    EXPECT_EQ(object.ConvertMember(stranger, TypeString), nullptr);
    EXPECT_EQ(object.ConvertMember(a, static_cast<ValueType>(6)), nullptr);
    // Neither the request for the same kind nor the two refused ones may destroy anything.
    EXPECT_TRUE(log.empty());

    // From here on `a` refers to a destroyed value. The log holds just "a", so "b" was left alone.
    Value* replacement = object.ConvertMember(a, TypeLong);
    EXPECT_EQ(log, DestructionLog{"a"});
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->Type(), TypeLong);
    EXPECT_EQ(replacement->Parent(), &object);
    // The entry itself survives the conversion and only its value is exchanged, so an entry
    // pointer taken earlier still leads to the new value.
    EXPECT_EQ(replacement->Position().Entry(), entry);
    EXPECT_EQ(entry->value.get(), replacement);
}

TEST_F(Conversion, ConvertElementReplacesOnlyThatVeryValue) {
    ValueArray array(nullptr);
    // Each value is named after its index, so the log tells which slot was destroyed.
    for (const char* name : {"0", "1", "2"}) array.Append(Counted(&array, log, name));
    Value& middle = array.At(1);

    ValueNull stranger(&array);
    EXPECT_EQ(array.ConvertElement(stranger, TypeString), nullptr);
    EXPECT_EQ(array.ConvertElement(middle, TypeNone), nullptr);
    EXPECT_EQ(array.ConvertElement(middle, TypeNull), &middle);
    EXPECT_TRUE(log.empty());

    // `middle` is gone after this call, hence the checks go through the returned pointer and a new
    // At(1).
    Value* replacement = array.ConvertElement(middle, TypeArray);
    EXPECT_EQ(log, DestructionLog{"1"});
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(&array.At(1), replacement);
    EXPECT_EQ(replacement->Position().Index(), 1);
    EXPECT_EQ(replacement->Parent(), &array);
    EXPECT_EQ(array.Count(), 3);
}

}  // namespace
}  // namespace TarnJson
