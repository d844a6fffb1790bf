// An object's members, checked whole after each kind of change: entries added one by
// one (a red-black tree), the bulk build of a parsed object (small and large: a sorted
// array), values replaced under keys already there (which keeps the array), and keys
// inserted afterwards (which turn it into a tree), for keys in random and in
// adversarial orders. The checker also bounds the tree's depth.
#include "json/members.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "json/value.h"

namespace TarnJson {

// What a walk over an object's members finds: its entries, and for a tree its black
// height and deepest node (the root at depth 1), or the first fault. A parsed object
// holds a sorted array until a member is inserted (depth 0).
struct TreeCheck {
    size_t entries = 0;
    unsigned blackHeight = 0;
    unsigned deepest = 0;
    bool tree = false;
    std::string fault;  // empty when every invariant holds

    explicit TreeCheck(const ValueObject& object) : object_(object) {
        const Members& members = object.Entries();
        tree = members.tree_;
        if (tree) {
            const MemberNode* root = members.Root();
            if (root && root->red) Fault("the root is red", root->entry);
            if (root && root->up) Fault("the root has a node above it", root->entry);
            blackHeight = Walk(root, 1);
        } else {
            for (size_t i = 0; i < members.size(); ++i) Visit(members.Sorted()[i]);
        }
        if (fault.empty() && entries != members.size()) fault = "the count is not the number of entries";
    }

    // For breaking a tree on purpose.
    static MemberNode& Root(ValueObject& object) { return *const_cast<Members&>(object.Entries()).Root(); }
    static MemberNode*& Child(MemberNode& node, int side) { return node.child[side]; }
    static void Paint(MemberNode& node, bool red) { node.red = red; }

private:
    void Fault(const char* what, const MemberEntry* entry) {
        if (!fault.empty()) return;
        const std::u16string_view key = entry->Key();
        fault = std::string(what) + " at key " + std::string(key.begin(), key.end());
    }

    // Keys strictly ascending, and each value leading back to its entry and its object.
    void Visit(const MemberEntry* entry) {
        if (previous_ && !(previous_->Key() < entry->Key())) Fault("keys out of order or repeated", entry);
        previous_ = entry;
        ++entries;
        if (!entry->value) Fault("an entry holds no value", entry);
        else if (entry->value->Parent() != &object_ || entry->value->Position().Entry() != entry)
            Fault("a value does not lead back to its entry and object", entry);
    }

    // The black height of the subtree below node (an empty one counts 1), in key order:
    // no red node with a red child, as many black nodes on every path down, and each
    // child's link up leading to its node.
    unsigned Walk(const MemberNode* node, unsigned depth) {
        if (!node || !fault.empty()) return 1;
        deepest = std::max(deepest, depth);
        for (const MemberNode* child : node->child)
            if (child && child->up != node) Fault("a child's link up leads elsewhere", child->entry);
        const unsigned smaller = Walk(node->child[0], depth + 1);
        Visit(node->entry);
        if (node->red)
            for (const MemberNode* child : node->child)
                if (child && child->red) Fault("a red node has a red child", node->entry);
        const unsigned larger = Walk(node->child[1], depth + 1);
        if (smaller != larger) Fault("the black heights below differ", node->entry);
        return smaller + (node->red ? 0 : 1);
    }

    const ValueObject& object_;
    const MemberEntry* previous_ = nullptr;
};

namespace {

// Ranks in the order each key order gives them; the keys (KeyOf) sort as their ranks.
enum class KeyOrder { Sorted, Reverse, ZigZag, Random, Duplicates };

const char* Name(KeyOrder order) {
    switch (order) {
    case KeyOrder::Sorted: return "sorted";
    case KeyOrder::Reverse: return "reverse";
    case KeyOrder::ZigZag: return "zig-zag";
    case KeyOrder::Random: return "random";
    default: return "duplicates";
    }
}

std::vector<int> Ranks(KeyOrder order, int count) {
    std::vector<int> ranks;
    std::mt19937 random(static_cast<unsigned>(count) * 7919u + 1);
    switch (order) {
    case KeyOrder::Sorted:
    case KeyOrder::Random:
        for (int i = 0; i < count; ++i) ranks.push_back(i);
        if (order == KeyOrder::Random) std::shuffle(ranks.begin(), ranks.end(), random);
        break;
    case KeyOrder::Reverse:
        for (int i = count - 1; i >= 0; --i) ranks.push_back(i);
        break;
    case KeyOrder::ZigZag:  // smallest, largest, second smallest, second largest...
        for (int low = 0, high = count - 1; low <= high; ++low, --high) {
            ranks.push_back(low);
            if (low != high) ranks.push_back(high);
        }
        break;
    case KeyOrder::Duplicates:  // about a third as many keys, each met three times
        for (int i = 0; i < count; ++i) ranks.push_back(static_cast<int>(random() % static_cast<unsigned>(count / 3 + 1)));
        break;
    }
    return ranks;
}

Text KeyOf(int rank) {
    char key[16];
    std::snprintf(key, sizeof key, "k%07d", rank);
    return Text(key, key + 8);
}

// The red-black bound: a tree of n entries is at most 2 log2(n + 1) deep.
unsigned DepthBound(size_t entries) {
    return static_cast<unsigned>(2 * std::log2(static_cast<double>(entries) + 1));
}

void ExpectSound(const ValueObject& object, size_t entries, const std::string& where) {
    const TreeCheck check(object);
    EXPECT_EQ(check.fault, "") << where;
    EXPECT_EQ(check.entries, entries) << where;
    EXPECT_LE(check.deepest, DepthBound(entries)) << where;
}

constexpr KeyOrder Orders[] = {KeyOrder::Sorted, KeyOrder::Reverse, KeyOrder::ZigZag, KeyOrder::Random,
                               KeyOrder::Duplicates};
constexpr int Sizes[] = {1, 2, 3, 5, 16, 17, 40, 255, 256, 1000, 20000};

// Prints, after the suite, the deepest entry seen (the root at depth 1) for each way of
// building, key order and size.
class MembersTree : public ::testing::Test {
protected:
    static void TearDownTestSuite() {
        std::printf("deepest entry (root = 1) as size:depth, for each way of building and key order\n");
        for (const auto& [what, depths] : Deepest()) std::printf("  %-40s %s\n", what.c_str(), depths.c_str());
    }
    static std::vector<std::pair<std::string, std::string>>& Deepest() {
        static std::vector<std::pair<std::string, std::string>> seen;
        return seen;
    }
    static void Note(const std::string& what, int size, const ValueObject& object) {
        auto& seen = Deepest();
        auto line = std::find_if(seen.begin(), seen.end(), [&](const auto& noted) { return noted.first == what; });
        if (line == seen.end()) line = seen.emplace(seen.end(), what, "");
        line->second += " " + std::to_string(size) + ":" + std::to_string(TreeCheck(object).deepest);
    }
};

// Each insert checked while the tree is small, then at each power of two and at the end.
TEST_F(MembersTree, HoldsItsInvariantsAfterEachInsert) {
    for (const KeyOrder order : Orders) {
        for (const int size : Sizes) {
            const std::string way = std::string("inserts, ") + Name(order);
            const std::string where = way + ", " + std::to_string(size);
            ValueObject object(nullptr);
            std::vector<bool> present(static_cast<size_t>(size), false);
            size_t entries = 0;
            int step = 0;
            for (const int rank : Ranks(order, size)) {
                entries += present[static_cast<size_t>(rank)] ? 0 : 1;
                present[static_cast<size_t>(rank)] = true;
                object.SetMember(KeyOf(rank), std::make_unique<ValueLong>(nullptr));
                ++step;
                if (step <= 64 || (step & (step - 1)) == 0 || step == size)
                    ExpectSound(object, entries, where + ", after insert " + std::to_string(step));
                if (HasFailure()) return;
            }
            Note(way, size, object);
        }
    }
}

// A parsed object is built in one step, by insertion for a few members and by a sort
// for more; then every key is stored again (replacements, which keep the entries), and
// keys between the parsed ones are added (inserts into a tree built in one step).
TEST_F(MembersTree, HoldsItsInvariantsAfterABulkBuildReplacementsAndLaterInserts) {
    for (const KeyOrder order : Orders) {
        for (const int size : Sizes) {
            const std::string way = std::string("parsed, ") + Name(order);
            const std::string where = way + ", " + std::to_string(size);
            const std::vector<int> ranks = Ranks(order, size);
            Text text = u"{";
            for (size_t i = 0; i < ranks.size(); ++i) {
                const std::string number = std::to_string(i);
                text += (i ? u",\"" : u"\"") + KeyOf(2 * ranks[i]) + u"\":" + Text(number.begin(), number.end());
            }
            text += u"}";
            Document document;
            ASSERT_EQ(document.Parse(text.c_str()), 1) << where;
            auto& object = static_cast<ValueObject&>(*document.Target());
            const size_t entries = object.Entries().size();
            ExpectSound(object, entries, where + ", bulk build");
            // The last occurrence of each key won.
            for (size_t i = 0; i < ranks.size(); ++i) {
                const auto last = std::find(ranks.rbegin(), ranks.rend(), ranks[i]);
                if (static_cast<size_t>(ranks.rend() - last) - 1 != i) continue;
                ASSERT_EQ(document.Member(KeyOf(2 * ranks[i]).c_str()).AsNumber(), static_cast<int32_t>(i)) << where;
            }
            Note(way + ", bulk build", size, object);

            EXPECT_FALSE(TreeCheck(object).tree) << where;
            for (const int rank : ranks) object.SetMember(KeyOf(2 * rank), std::make_unique<ValueBool>(nullptr));
            ExpectSound(object, entries, where + ", replacements");
            EXPECT_FALSE(TreeCheck(object).tree) << where << ", replacements";

            size_t grown = entries;
            for (const int rank : ranks) {
                if (object.Find(KeyOf(2 * rank + 1))) continue;
                object.SetMember(KeyOf(2 * rank + 1), std::make_unique<ValueNull>(nullptr));
                ++grown;
                if (grown - entries <= 64 || (grown & (grown - 1)) == 0)
                    ExpectSound(object, grown, where + ", insert " + std::to_string(grown - entries));
                if (HasFailure()) return;
            }
            ExpectSound(object, grown, where + ", inserts after the bulk build");
            EXPECT_TRUE(TreeCheck(object).tree) << where;
            Note(way + ", then inserts between", size, object);
        }
    }
}

// Objects of one document whose keys come in the order of an object read before take
// that one's sorted order; those that differ from it anywhere (order, one key, a key's
// length, a repeated key) are sorted afresh. Each object is checked whole, and each
// key holds the index at which it was read last.
TEST(ParsedObjects, ReadInTheOrderOfAnEarlierOneSortAlike) {
    using Keys = std::vector<std::u16string>;
    const Keys first = {u"id", u"text", u"user", u"lang", u"geo", u"place", u"source", u"truncated", u"entities", u"a"};
    const auto with = [&first](size_t at, const char16_t* key) {
        Keys keys = first;
        keys[at] = key;
        return keys;
    };
    Keys reordered = first;
    std::reverse(reordered.begin() + 1, reordered.end());
    const struct {
        const char* what;
        Keys keys;
    } objects[] = {
        {"the first of its kind", first},
        {"the same keys in the same order", first},
        {"one key of the same length other than the first's", with(6, u"aaaaaa")},
        {"the first's order after one key of the same length", first},
        {"one key longer", with(9, u"ab")},
        {"the first's order after one key longer", first},
        {"one key shorter", with(8, u"entitie")},
        {"the first's order after one key shorter", first},
        {"a key repeated", with(4, u"place")},
        {"the first's order after a key repeated", first},
        {"the same keys, the same first key, in another order", reordered},
        {"the first's order after another order", first},
    };
    Text text = u"[";
    for (const auto& object : objects) {
        text += text.size() > 1 ? u",{" : u"{";
        for (size_t i = 0; i < object.keys.size(); ++i) {
            const std::string number = std::to_string(i);
            text += (i ? u",\"" : u"\"") + object.keys[i] + u"\":" + Text(number.begin(), number.end());
        }
        text += u"}";
    }
    text += u"]";
    Document document;
    ASSERT_EQ(document.Parse(text.c_str()), 1);
    const auto& array = static_cast<const ValueArray&>(*document.Target());
    ASSERT_EQ(array.Count(), static_cast<int32_t>(std::size(objects)));
    for (size_t o = 0; o < std::size(objects); ++o) {
        const auto& object = static_cast<const ValueObject&>(array.At(static_cast<int32_t>(o)));
        Keys sorted = objects[o].keys;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        ExpectSound(object, sorted.size(), objects[o].what);
        size_t k = 0;
        for (const MemberEntry& entry : object.Entries()) {
            ASSERT_LT(k, sorted.size()) << objects[o].what;
            EXPECT_EQ(entry.Key(), sorted[k]) << objects[o].what;
            const auto last = std::find(objects[o].keys.rbegin(), objects[o].keys.rend(), sorted[k]);
            const auto read = static_cast<int32_t>(objects[o].keys.rend() - last) - 1;
            EXPECT_EQ(static_cast<const ValueLong&>(*entry.value).number, read) << objects[o].what;
            ++k;
        }
    }
}

// The checker finds each kind of fault that it looks for, in a tree broken on purpose.
TEST(TreeCheck, FindsARedRootARedPairUnequalBlackHeightsAndKeysOutOfOrder) {
    const auto build = [](ValueObject& object) {
        for (const char16_t* key : {u"b", u"a", u"c", u"d"}) object.SetMember(key, std::make_unique<ValueNull>(nullptr));
    };
    // b (black) above a and c (black), d (red) below c.
    const struct {
        const char* fault;
        void (*breakIt)(MemberNode& root);
    } cases[] = {
        {"the root is red at key b", [](MemberNode& root) { TreeCheck::Paint(root, true); }},
        {"a red node has a red child at key c", [](MemberNode& root) { TreeCheck::Paint(*TreeCheck::Child(root, 1), true); }},
        {"the black heights below differ at key b", [](MemberNode& root) { TreeCheck::Paint(*TreeCheck::Child(root, 0), true); }},
        {"keys out of order or repeated at key b",  // a and d swapped: d, b, c, a
         [](MemberNode& root) {
             MemberNode* c = TreeCheck::Child(root, 1);
             std::swap(TreeCheck::Child(root, 0), TreeCheck::Child(*c, 1));
             std::swap(TreeCheck::Child(root, 0)->up, TreeCheck::Child(*c, 1)->up);
         }},
        {"a child's link up leads elsewhere at key a", [](MemberNode& root) { TreeCheck::Child(root, 0)->up = nullptr; }},
    };
    for (const auto& c : cases) {
        ValueObject object(nullptr);
        build(object);
        EXPECT_EQ(TreeCheck(object).fault, "");
        c.breakIt(TreeCheck::Root(object));
        EXPECT_EQ(TreeCheck(object).fault, c.fault);
    }
}

}  // namespace
}  // namespace TarnJson
