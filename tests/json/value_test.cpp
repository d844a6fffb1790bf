// The value model: initial payloads, CreateValue, key order, array growth and who
// destroys what.
#include "json/value.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "counted_value.h"

namespace TarnJson {
namespace {

using Testing::Counted;
using Testing::DestructionLog;

// A Handle can be copied, but a Document and the value containers cannot: they destroy what they
// hold, so a copy would lead to the same values being destroyed twice.
static_assert(std::is_copy_constructible_v<Handle> && std::is_copy_assignable_v<Handle>);
static_assert(!std::is_copy_constructible_v<Document> && !std::is_copy_assignable_v<Document>);
static_assert(!std::is_copy_constructible_v<ValueObject> && !std::is_copy_assignable_v<ValueArray>);

// Lookups through a value's own handle part would let a conversion destroy the value
// while it runs, so they do not compile.
template <class T, class = void>
struct CanLookUp : std::false_type {};
// Chosen only when calling Member on an lvalue of T compiles. Where the call is ill-formed,
// substitution fails quietly and the primary template answers false, so a forbidden lookup can be
// asserted without breaking the build.
template <class T>
struct CanLookUp<T, std::void_t<decltype(std::declval<T&>().Member(u""))>> : std::true_type {};
static_assert(CanLookUp<Handle>::value && CanLookUp<Document>::value);
static_assert(!CanLookUp<ValueObject>::value && !CanLookUp<ValueString>::value);

// The keys are copied out in the order Entries() yields them, so a caller can go on replacing
// members while it loops over the result.
std::vector<Text> Keys(const ValueObject& object) {
    std::vector<Text> keys;
    for (const auto& entry : object.Entries()) keys.emplace_back(entry.Key());
    return keys;
}

TEST(NewValue, HoldsItsInitialPayloadAndDesignatesItself) {
    // The container only lends its address as a parent. The three values live on the stack and are
    // never stored in it.
    ValueObject container(nullptr);
    const ValueBool flag(&container);
    const ValueString text(&container);
    const ValueLong number(&container);
    EXPECT_EQ(flag.Flag(), 0);
    EXPECT_EQ(text.text, u"");
    EXPECT_EQ(number.number, 0);
    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (const Value* value : {static_cast<const Value*>(&flag), static_cast<const Value*>(&text),
                               static_cast<const Value*>(&number)}) {
        EXPECT_EQ(value->Parent(), &container);
        EXPECT_EQ(value->Target(), value);
        // Index 0 is also the index of an array's first element, so it does not by itself show
        // that a value is stored anywhere.
        EXPECT_EQ(value->Position().Index(), 0);
        EXPECT_EQ(value->Position().Entry(), nullptr);
    }
    EXPECT_EQ(container.Parent(), nullptr);
}

// Asks the run-time class instead of Type(), so CreateValue's choice of class and the tag it
// reports are checked independently. A null pointer gives false.
template <class T>
bool Is(const Value* value) {
    return dynamic_cast<const T*>(value) != nullptr;
}

struct CreateCase {
    int32_t tag;
    bool (*hasClass)(const Value*);  // nullptr: no value is made
};

TEST(CreateValue, MakesTheClassOfEachTagAndNothingForTheOthers) {
    // Tags 1 to 5 and 7 have a class. -1, 0 and 8 lie outside that range and 6 is the gap within
    // it.
    const CreateCase cases[] = {
        {-1, nullptr}, {0, nullptr}, {1, Is<ValueNull>}, {2, Is<ValueObject>},
        {3, Is<ValueBool>}, {4, Is<ValueString>}, {5, Is<ValueLong>}, {6, nullptr},
        {7, Is<ValueArray>}, {8, nullptr},
    };
    ValueArray container(nullptr);
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.tag);
        // The unique_ptr owns the value, and the container is only named as its parent. That is
        // why the position below is still the initial one: index 0 and no entry.
        const std::unique_ptr<Value> value = CreateValue(static_cast<ValueType>(c.tag), &container);
        if (!c.hasClass) {
            EXPECT_EQ(value, nullptr);
            continue;
        }
        // Must be fatal, because the checks below dereference the pointer.
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(c.hasClass(value.get()));
        EXPECT_EQ(value->Type(), c.tag);
        EXPECT_EQ(value->Parent(), &container);
        EXPECT_EQ(value->Position().Index(), 0);
        EXPECT_EQ(value->Position().Entry(), nullptr);
    }
}

struct KeyOrderCase {
    std::vector<Text> inserted;
    std::vector<Text> listed;
};

TEST(ObjectKeys, AreListedInOrdinalOrderOfUnsignedUnits) {
    // In the first row B (0x42) precedes a (0x61), so case is not folded, and a prefix precedes
    // the longer key: a, then ab. By the same rule the empty key comes first in the last row.
    const KeyOrderCase cases[] = {
        {{u"b", u"a", u"B", u"ab"}, {u"B", u"a", u"ab", u"b"}},
        // A unit of 0x8000 or more sorts after a smaller one: units are unsigned.
        {{u"x\xFFFF", u"x\x8000", u"xA", u"x\x7FFF"}, {u"xA", u"x\x7FFF", u"x\x8000", u"x\xFFFF"}},
        {{u"abc", u"", u"ab"}, {u"", u"ab", u"abc"}},
    };
    for (const KeyOrderCase& c : cases) {
        ValueObject object(nullptr);
        for (const Text& key : c.inserted) object.SetMember(key, std::make_unique<ValueNull>(&object));
        EXPECT_EQ(Keys(object), c.listed);
    }
}

// Keys added in rising, falling and scattered order: every one is listed once in
// order and found again, also after a tree of several levels has been rebalanced.
TEST(ObjectKeys, StayInOrderAndAreFoundAfterManyInsertionsInAnyOrder) {
    constexpr int Count = 300;
    // Padding to three digits makes ordinal order equal numeric order: k002 precedes k010, whereas
    // k10 would precede k2. The four characters are then widened one by one into a Text.
    const auto keyOf = [](int i) {
        char key[8];
        std::snprintf(key, sizeof key, "k%03d", i);
        return Text(key, key + 4);
    };
    for (int order = 0; order < 3; ++order) {
        ValueObject object(nullptr);
        for (int i = 0; i < Count; ++i) {
            // 97 and 300 share no factor, so the scattered order visits each number exactly once:
            // 0, 97, 194, 291, 88 and so on.
            const int n = order == 0 ? i : order == 1 ? Count - 1 - i : (i * 97) % Count;
            object.SetMember(keyOf(n), std::make_unique<ValueLong>(&object));
        }
        std::vector<Text> expected;
        for (int i = 0; i < Count; ++i) expected.push_back(keyOf(i));
        EXPECT_EQ(Keys(object), expected) << "order " << order;
        for (int i = 0; i < Count; ++i) {
            const MemberEntry* entry = object.Find(keyOf(i));
            ASSERT_NE(entry, nullptr) << "order " << order << " key " << i;
            // The value must still point back at the entry that holds it, however the tree was
            // rearranged after its insertion.
            EXPECT_EQ(entry->value->Position().Entry(), entry);
        }
    }
}

TEST(ObjectKeys, CountOnlyUpToTheirFirstNul) {
    ValueObject object(nullptr);
    // The explicit length 5 keeps the NUL and the units after it in the Text; built from the bare
    // literal it would end at ab. The lookup below differs only after the NUL, so it must reach
    // the same entry.
    object.SetMember(Text(u"ab\0cd", 5), std::make_unique<ValueLong>(&object));
    EXPECT_EQ(Keys(object), std::vector<Text>{u"ab"});
    const MemberEntry* entry = object.Find(Text(u"ab\0zz", 5));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Key(), u"ab");
    // The plain key names the same member, so the bool replaces the number and the size stays 1.
    object.SetMember(u"ab", std::make_unique<ValueBool>(&object));
    EXPECT_EQ(object.Entries().size(), 1u);
    EXPECT_EQ(object.Find(u"ab")->value->Type(), TypeBool);
}

TEST(ObjectKeys, FindGivesTheEntryThatTheMemberPositionNames) {
    ValueObject object(nullptr);
    // The value is made without a parent, so the parent checked below can only have been set by
    // SetMember.
    Value& stored = object.SetMember(u"k", std::make_unique<ValueLong>(nullptr));
    const MemberEntry* entry = object.Find(u"k");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value.get(), &stored);
    EXPECT_EQ(stored.Position().Entry(), entry);
    EXPECT_EQ(stored.Parent(), &object);
    EXPECT_EQ(object.Find(u"K"), nullptr);
}

TEST(ArrayStorage, GrowsFiveSlotsAtATime) {
    // Capacity is the count rounded up to a multiple of five: the sixth element takes it from 5 to
    // 10 and the eleventh to 15. An array with no elements has no slots.
    const struct {
        int32_t appended;
        int32_t capacity;
    } cases[] = {{0, 0}, {1, 5}, {5, 5}, {6, 10}, {10, 10}, {11, 15}, {16, 20}};
    for (const auto& c : cases) {
        ValueArray array(nullptr);
        for (int32_t i = 0; i < c.appended; ++i) array.Append(std::make_unique<ValueLong>(&array));
        EXPECT_EQ(array.Count(), c.appended);
        EXPECT_EQ(array.Capacity(), c.capacity) << c.appended << " appended";
    }
}

TEST(ArrayStorage, ElementsKeepTheirIndexAndOutOfRangeReadsThrow) {
    ValueArray array(nullptr);
    // Seven elements pass the first five slots, so the earlier ones must keep index and content
    // through one growth.
    for (int32_t i = 0; i < 7; ++i) {
        auto number = std::make_unique<ValueLong>(&array);
        number->number = i * 10;
        array.Append(std::move(number));
    }
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(array.At(i).Position().Index(), i);
        EXPECT_EQ(static_cast<ValueLong&>(array.At(i)).number, i * 10);
    }
    // Index 7 lies within the ten slots allotted by now, so the bound is the count of elements and
    // not the capacity.
    EXPECT_THROW(array.At(7), std::invalid_argument);
    EXPECT_THROW(array.At(-1), std::invalid_argument);
}

class Destruction : public ::testing::Test {
protected:
    // A fixture member outlives every container declared in a test body, as it must, since counted
    // values write to it while they are being destroyed.
    DestructionLog log;
};

TEST_F(Destruction, DocumentDestroysEveryValueOnceElementsInIndexOrderMembersInKeyOrder) {
    {
        // The inner block ends the document before the log is read.
        Document document;
        ASSERT_EQ(document.Parse(u"[{\"b\":0,\"a\":0},{\"d\":0,\"c\":0},{}]"), 1);
        auto& array = static_cast<ValueArray&>(*document.Target());
        for (int32_t i = 0; i < array.Count(); ++i) {
            auto& object = static_cast<ValueObject&>(array.At(i));
            // Each parsed 0 is replaced under its own key by a counted value. The third object is
            // empty and adds nothing to the log.
            for (const Text& key : Keys(object)) {
                // Every key here is a single ASCII unit, so the narrowing cast loses nothing:
                // member a of element 0 is logged as 0.a.
                const std::string name = std::to_string(i) + "." + static_cast<char>(key[0]);
                object.SetMember(key, Counted(&object, log, name));
            }
        }
        // Only plain parsed values have been replaced so far, so no counted one may have been
        // destroyed.
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (DestructionLog{"0.a", "0.b", "1.c", "1.d"}));
}

TEST_F(Destruction, ArrayDestroysItsElementsInIndexOrder) {
    {
        ValueArray array(nullptr);
        // Twelve elements make the array grow from 5 to 10 to 15 slots. A value destroyed while
        // growing would show up in the log as an extra or misplaced name.
        for (int i = 0; i < 12; ++i) array.Append(Counted(&array, log, std::to_string(i)));
    }
    EXPECT_EQ(log, (DestructionLog{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
}

// A parsed array of one kind that holds nothing destroys its elements without looking
// at them; a value appended afterwards is destroyed as it asks, even one of the same
// kind, in such an array and in others, and so is one that a parsed object (of values
// of every kind) is given in place of one of its own.
TEST_F(Destruction, AParsedContainerStillDestroysAValueStoredInItLater) {
    const struct {
        const char16_t* text;
        const char16_t* written;  // after the array's append or the object's store
    } cases[] = {
        {u"[null,null,null,null,null]", u"[null,null,null,null,null,null]"},
        {u"[1,\"s\",{\"a\":[true]},[2,null],false]", u"[1,\"s\",{\"a\":[true]},[2,null],false,null]"},
        {u"[{\"a\":1},{\"b\":\"t\"}]", u"[{\"a\":1},{\"b\":\"t\"},null]"},
        {u"{\"a\":1,\"b\":\"s\",\"c\":[1],\"d\":{\"e\":null},\"f\":true}",
         u"{\"a\":1,\"b\":\"s\",\"c\":[1],\"d\":{\"e\":null},\"f\":null}"},
    };
    for (const auto& c : cases) {
        {
            Document document;
            ASSERT_EQ(document.Parse(c.text), 1);
            if (document.Target()->Type() == TypeArray) {
                auto& array = static_cast<ValueArray&>(*document.Target());
                array.Append(Counted(&array, log, "stored"));
            } else {
                auto& object = static_cast<ValueObject&>(*document.Target());
                // Key f already holds true, so this replaces a member instead of adding one.
                object.SetMember(u"f", Counted(&object, log, "stored"));
            }
            // A counted value is written as null, which is how the stored one shows in the
            // expected text.
            EXPECT_EQ(document.ToText(), c.written);
        }
        // Exactly one entry: the stored value is destroyed, and not twice.
        EXPECT_EQ(log, DestructionLog{"stored"}) << ::testing::PrintToString(Text(c.text));
        // The rows share one log, so it is emptied before the next.
        log.clear();
    }
}

TEST_F(Destruction, SetMemberOnAKnownKeyDestroysTheEarlierValueAndKeepsTheEntry) {
    ValueObject object(nullptr);
    // Neighbours on both sides of k let the last check show that replacing its value leaves the
    // key order alone.
    object.SetMember(u"a", std::make_unique<ValueNull>(&object));
    object.SetMember(u"k", Counted(&object, log, "first"));
    object.SetMember(u"z", std::make_unique<ValueNull>(&object));
    const MemberEntry* entry = object.Find(u"k");

    Value& second = object.SetMember(u"k", Counted(&object, log, "second"));
    // The first value is gone by the time SetMember returns, while the second is still alive and
    // so not logged.
    EXPECT_EQ(log, DestructionLog{"first"});
    // The same address means that a pointer to an entry stays good when its value is replaced.
    EXPECT_EQ(object.Find(u"k"), entry);
    EXPECT_EQ(entry->value.get(), &second);
    EXPECT_EQ(second.Position().Entry(), entry);
    EXPECT_EQ(Keys(object), (std::vector<Text>{u"a", u"k", u"z"}));
}

}  // namespace
}  // namespace TarnJson
