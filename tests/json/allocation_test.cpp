// Where values get their memory: running out of it at any request along a parse or of
// an array's growth, and values made on their own mixed into a parsed document. This
// program replaces the global operator new, through which every block of the library
// is requested.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "json/reader.h"
#include "json/value.h"

namespace {

// Requests are counted once armed; the request numbered failAt (1-based) throws.
struct Budget {
    bool armed = false;
    long requests = 0;
    long failAt = 0;  // 0: none fails
    long live = 0;    // blocks handed out and not yet given back
};
Budget budget;

void* Request(std::size_t size) {
    if (budget.armed && ++budget.requests == budget.failAt) throw std::bad_alloc();
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    ++budget.live;
    return block;
}

void GiveBack(void* block) {
    if (!block) return;
    --budget.live;
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Request(size); }
void* operator new[](std::size_t size) { return Request(size); }
void operator delete(void* block) noexcept { GiveBack(block); }
void operator delete[](void* block) noexcept { GiveBack(block); }
void operator delete(void* block, std::size_t) noexcept { GiveBack(block); }
void operator delete[](void* block, std::size_t) noexcept { GiveBack(block); }

namespace TarnJson {
namespace {

// Records with long keys and texts (blocks of their own), a repeated key, arrays past
// the first five slots and enough of them to fill several arena slabs; and an object
// large enough to be sorted otherwise than by insertion, with a repeated key too.
Text ManyRecords() {
    std::string text = "{\"records\":[";
    for (int i = 0; i < 400; ++i) {
        char record[200];
        std::snprintf(record, sizeof record,
                      "%s{\"passport\":\"member%06d\",\"email\":\"member%06d@example.org\","
                      "\"n\":[%d,2,3,4,5,6,7],\"n\":[],\"escaped \\u00e9 key\":\"a\\tb\"}",
                      i ? "," : "", i, i, i);
        text += record;
    }
    text += "],\"wide\":{";
    for (int i = 0; i < 80; ++i) text += (i ? ",\"k" : "\"k") + std::to_string((i * 17) % 80) + "\":" + std::to_string(i);
    text += ",\"k5\":5},\"z\":{}}";
    return Text(text.begin(), text.end());
}

class CountedRequests {
public:
    explicit CountedRequests(long failAt) {
        budget.requests = 0;
        budget.failAt = failAt;
        budget.armed = true;
    }
    ~CountedRequests() { budget.armed = false; }
    CountedRequests(const CountedRequests&) = delete;
    CountedRequests& operator=(const CountedRequests&) = delete;

    long Made() const { return budget.requests; }
};

TEST(OutOfMemory, AtEveryRequestOfAParseLeavesTheDocumentAsItWasAndNothingBehind) {
    const Text text = ManyRecords();
    long requests = 0;
    {
        Document document;
        const CountedRequests counted(0);
        ASSERT_EQ(document.Parse(text.c_str()), 1);
        requests = counted.Made();
    }
    ASSERT_GT(requests, 400);

    for (long failAt = 1; failAt <= requests; ++failAt) {
        Document document;
        ASSERT_EQ(document.Parse(u"{\"kept\":[1,\"a text of more than one block\"]}"), 1);
        const long live = budget.live;
        {
            const CountedRequests counted(failAt);
            EXPECT_THROW(document.Parse(text.c_str()), std::bad_alloc) << "request " << failAt;
        }
        EXPECT_EQ(budget.live, live) << "request " << failAt;
        EXPECT_EQ(document.ToText(), u"{\"kept\":[1,\"a text of more than one block\"]}") << "request " << failAt;
        if (HasFailure()) break;
    }
}

// The one request of an append that finds the storage full, for an array of its own
// and for a parsed one whose storage lies in the arena: the array keeps what it held
// and the value that did not fit is destroyed.
TEST(OutOfMemory, AnAppendWhoseStorageCannotGrowKeepsTheArrayAndDestroysTheValue) {
    for (const bool parsed : {false, true}) {
        SCOPED_TRACE(parsed ? "parsed array" : "array of its own");
        Document document;
        ValueArray own(nullptr);
        ValueArray* array = &own;
        if (parsed) {
            ASSERT_EQ(document.Parse(u"[1,2,3,4,5]"), 1);
            array = static_cast<ValueArray*>(document.Target());
        } else {
            for (int i = 1; i <= 5; ++i) array->Append(CreateValue(TypeLong, nullptr));
        }
        ASSERT_EQ(array->Capacity(), 5);
        std::unique_ptr<Value> value = CreateValue(TypeNull, nullptr);
        const long live = budget.live;
        {
            const CountedRequests counted(1);
            EXPECT_THROW(array->Append(std::move(value)), std::bad_alloc);
            EXPECT_EQ(counted.Made(), 1);
        }
        EXPECT_EQ(budget.live, live - 1);  // the value went, and no storage came
        EXPECT_EQ(array->Count(), 5);
        EXPECT_EQ(array->Capacity(), 5);
        {
            const CountedRequests counted(0);
            array->Append(CreateValue(TypeNull, nullptr));
            EXPECT_EQ(counted.Made(), 2);  // the value and the storage
        }
        EXPECT_EQ(array->Capacity(), 10);
        Text written;
        array->Write(written, 0, 0, 4);
        EXPECT_EQ(written, parsed ? u"[1,2,3,4,5,null]" : u"[0,0,0,0,0,null]");
    }
}

TEST(OwnValues, JoinAParsedDocumentAndAreDestroyedWithIt) {
    const long live = budget.live;
    {
        Document document;
        ASSERT_EQ(document.Parse(u"{\"list\":[1,2,3,4,5],\"object\":{\"a\":1}}"), 1);
        auto& list = static_cast<ValueArray&>(*document.Member(u"list").Target());
        auto& object = static_cast<ValueObject&>(*document.Member(u"object").Target());
        for (int i = 0; i < 7; ++i) list.Append(CreateValue(TypeObject, &list));
        object.SetMember(u"a", CreateValue(TypeArray, &object));
        object.SetMember(u"a long key of its own", CreateValue(TypeString, &object));
        static_cast<ValueArray&>(*object.Find(u"a")->value).Append(CreateValue(TypeLong, nullptr));
        document.Member(u"list").Member(u"k");  // replaces the parsed array by an own object
        EXPECT_EQ(document.ToText(), u"{\"list\":{\"k\":null},\"object\":{\"a\":[0],\"a long key of its own\":\"\"}}");
    }
    EXPECT_EQ(budget.live, live);
}

// The string or array that a parsed document holds under key.
ValueString& StringIn(Document& document, const char16_t* key) {
    return static_cast<ValueString&>(*document.Member(key).Target());
}
ValueArray& ArrayIn(Document& document, const char16_t* key) {
    return static_cast<ValueArray&>(*document.Member(key).Target());
}

// A parsed document that is not changed goes with its arena, its values' destructors
// not called; every kind of change that gives it a block of its own must still see that
// block released: by the document's end, and by a parse into it that replaces its root.
TEST(OwnValues, EveryBlockThatAChangeGivesAParsedDocumentIsReleased) {
    const struct {
        const char* change;
        void (*make)(Document&);
    } cases[] = {
        {"a parsed string given a text", [](Document& d) { StringIn(d, u"s").text = u"a text of more than one block"; }},
        {"a parsed element's string given a text",
         [](Document& d) { static_cast<ValueString&>(ArrayIn(d, u"list").At(1)).text = u"a text of more than one block"; }},
        {"SetText on a parsed string", [](Document& d) { d.Member(u"s").SetText(u"another text"); }},
        {"SetText on a parsed number", [](Document& d) { d.Member(u"n").SetText(u"x"); }},
        {"a parsed empty array appended to", [](Document& d) { ArrayIn(d, u"empty").Append(CreateValue(TypeNull, nullptr)); }},
        {"a parsed element converted",
         [](Document& d) { Handle(&ArrayIn(d, u"list"), &ArrayIn(d, u"list").At(0)).Member(u"k"); }},
        {"a parsed empty object given a member", [](Document& d) { d.Member(u"none").Member(u"k"); }},
        {"a parsed object given a member", [](Document& d) { d.Member(u"added"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const long live = budget.live;
        for (const bool parseAgain : {false, true}) {
            {
                Document document;
                ASSERT_EQ(document.Parse(u"{\"empty\":[],\"list\":[1,\"t\"],\"n\":5,\"none\":{},\"s\":\"p\"}"), 1);
                c.make(document);
                if (parseAgain) {
                    ASSERT_EQ(document.Parse(u"[1]"), 1);
                }
            }
            EXPECT_EQ(budget.live, live) << (parseAgain ? "parsed again" : "destroyed");
        }
    }
}

// The handle to the element `index` of the array that a handle designates.
Handle ElementOf(const Handle& array, int32_t index) {
    auto* elements = static_cast<ValueArray*>(array.Target());
    return Handle(elements, &elements->At(index));
}

// A change deep in a parsed tree, where the changed value is not the root's own member,
// still marks its document as changed, and what it gave the document is released.
TEST(OwnValues, AChangeDeepInAParsedTreeMarksItsDocument) {
    const char16_t* const object = u"{\"a\":{\"b\":{\"list\":[[],{\"x\":\"y\"}],\"none\":{},\"s\":\"p\"}}}";
    const char16_t* const array = u"[[{\"s\":\"p\"},[]]]";
    const struct {
        const char* change;
        const char16_t* text;
        void (*make)(Document&);
    } cases[] = {
        {"a member of a member's string given a text", object,
         [](Document& d) {
             static_cast<ValueString&>(*d.Member(u"a").Member(u"b").Member(u"s").Target()).text = u"a text of its own";
         }},
        {"SetText on a string three levels down", object,
         [](Document& d) { d.Member(u"a").Member(u"b").Member(u"s").SetText(u"another text"); }},
        {"an empty array in an array in an object appended to", object,
         [](Document& d) {
             static_cast<ValueArray&>(*ElementOf(d.Member(u"a").Member(u"b").Member(u"list"), 0).Target())
                 .Append(CreateValue(TypeString, nullptr));
         }},
        {"an object in an array in an object given a member", object,
         [](Document& d) { ElementOf(d.Member(u"a").Member(u"b").Member(u"list"), 1).Member(u"added a long key"); }},
        {"an empty object three levels down given a member", object,
         [](Document& d) { d.Member(u"a").Member(u"b").Member(u"none").Member(u"k").SetText(u"v"); }},
        {"a member of an object in an array of a root array converted", array,
         [](Document& d) { ElementOf(ElementOf(d, 0), 0).Member(u"s").Member(u"k"); }},
        {"an empty array in a root array's array appended to", array,
         [](Document& d) {
             static_cast<ValueArray&>(*ElementOf(ElementOf(d, 0), 1).Target()).Append(CreateValue(TypeObject, nullptr));
         }},
        {"a root string given a text", u"\"p\"",
         [](Document& d) { static_cast<ValueString&>(*d.Target()).text = u"a text of its own"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const long live = budget.live;
        for (const bool parseAgain : {false, true}) {
            {
                Document document;
                ASSERT_EQ(document.Parse(c.text), 1);
                ASSERT_FALSE(Arena::Changed(document.Target()));
                c.make(document);
                EXPECT_TRUE(Arena::Changed(document.Target()));
                if (parseAgain) {
                    ASSERT_EQ(document.Parse(c.text), 1);
                    EXPECT_FALSE(Arena::Changed(document.Target())) << "a new parse starts unchanged";
                }
            }
            EXPECT_EQ(budget.live, live) << (parseAgain ? "parsed again" : "destroyed");
        }
    }
}

// Each document keeps its own mark: changing one, on this thread or another, leaves
// every other parsed document to go with its arena, and looking a member up or writing
// a document changes nothing.
TEST(OwnValues, AChangeToOneDocumentLeavesAnotherItsShortcut) {
    const long live = budget.live;
    {
        const Text text = ManyRecords();
        Document changed, kept, keptElsewhere;
        ASSERT_EQ(changed.Parse(text.c_str()), 1);
        ASSERT_EQ(kept.Parse(text.c_str()), 1);
        std::thread([&] { ASSERT_EQ(keptElsewhere.Parse(text.c_str()), 1); }).join();

        EXPECT_NE(kept.Member(u"records").Target(), nullptr);
        EXPECT_EQ(kept.ToText().size(), changed.ToText().size());
        EXPECT_FALSE(Arena::Changed(kept.Target())) << "a lookup of a present member";

        std::thread([&] { ElementOf(changed.Member(u"records"), 3).Member(u"passport").SetText(u"x"); }).join();
        ElementOf(changed.Member(u"records"), 5).Member(u"added");
        EXPECT_TRUE(Arena::Changed(changed.Target()));
        EXPECT_FALSE(Arena::Changed(kept.Target()));
        EXPECT_FALSE(Arena::Changed(keptElsewhere.Target()));

        ASSERT_EQ(changed.Parse(u"{\"s\":\"p\"}"), 1);
        ElementOf(kept.Member(u"records"), 0).Member(u"email").SetText(u"y");
        EXPECT_FALSE(Arena::Changed(changed.Target()));
        EXPECT_TRUE(Arena::Changed(kept.Target()));
        EXPECT_FALSE(Arena::Changed(keptElsewhere.Target()));
    }
    EXPECT_EQ(budget.live, live);
}

// A value read on its own, outside a document, has no mark of changes in front of it:
// changing what was read in it touches nothing around it, and all it was given is
// released with it.
TEST(OwnValues, AValueReadOnItsOwnIsChangedAndDestroyedValueByValue) {
    const struct {
        const char* change;
        ValueType kind;
        const char16_t* text;
        void (*make)(Value&);
    } cases[] = {
        {"its text", TypeString, u"\"p\"",
         [](Value& v) { static_cast<ValueString&>(v).text = u"a text of its own"; }},
        {"an element's text", TypeArray, u"[[],\"t\"]",
         [](Value& v) { static_cast<ValueString&>(static_cast<ValueArray&>(v).At(1)).text = u"a text of its own"; }},
        {"an empty element appended to", TypeArray, u"[[],\"t\"]",
         [](Value& v) { static_cast<ValueArray&>(static_cast<ValueArray&>(v).At(0)).Append(CreateValue(TypeNull, nullptr)); }},
        {"itself appended to", TypeArray, u"[[],\"t\"]",
         [](Value& v) { static_cast<ValueArray&>(v).Append(CreateValue(TypeLong, nullptr)); }},
        {"a member's member", TypeObject, u"{\"a\":{\"b\":1}}",
         [](Value& v) { Handle(&v, &v).Member(u"a").Member(u"c").SetText(u"a text of its own"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const long live = budget.live;
        {
            Arena arena;
            Reader reader(c.text, arena);
            // An object reads its entries into the arena it is given, as the parser's do.
            const std::unique_ptr<Value> value =
                c.kind == TypeObject ? std::make_unique<ValueObject>(nullptr, &arena) : CreateValue(c.kind, nullptr);
            ASSERT_EQ(value->Parse(reader), 1);
            c.make(*value);
        }
        EXPECT_EQ(budget.live, live);
    }
}

TEST(OwnValues, ADocumentParsedOnOneThreadIsDestroyedOnAnother) {
    const long live = budget.live;
    auto document = std::make_unique<Document>();
    std::thread([&] { ASSERT_EQ(document->Parse(ManyRecords().c_str()), 1); }).join();
    document.reset();
    EXPECT_EQ(budget.live, live);
}

}  // namespace
}  // namespace TarnJson
