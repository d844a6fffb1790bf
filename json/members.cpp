#include "json/members.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "json/value.h"

namespace TarnJson {

namespace {

static_assert(alignof(MemberEntry) > 1 && alignof(MemberEntry) <= Arena::Alignment);

// Below 0, 0 or above 0 as a sorts before, with or after b: the ordinal order, as
// u16string_view::compare gives it, written out because sorting members is hot and
// this loop measured 2 to 3 % faster on a parse of records.
int Order(std::u16string_view a, std::u16string_view b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// What a large object is first sorted by: the four units after the start that all its
// keys share, the first in the top bits, 0 past a key's end (a key holds no NUL unit,
// so a shorter key still comes first).
struct Head {
    uint64_t units;
    MemberEntry* entry;
    size_t read;  // its place in the order read
};

/* Sorts entries by key, stably: by their heads in a radix sort of the heads' bytes,
   which needs no comparison whose outcome the processor has to guess (a comparison
   sort of random keys mispredicts about every other one), then by whole keys where
   heads tie. Gives the heads in the new order: only neighbours whose heads tie can
   have equal keys. */
std::vector<Head> SortLarge(MemberEntry** entries, size_t count) {
    const std::u16string_view first = entries[0]->Key();
    size_t shared = first.size();
    for (size_t i = 1; i < count && shared > 0; ++i) {
        const std::u16string_view key = entries[i]->Key();
        const size_t limit = std::min(shared, key.size());
        size_t n = 0;
        while (n < limit && key[n] == first[n]) ++n;
        shared = n;
    }
    std::vector<Head> heads(count);
    std::vector<Head> sorted(count);
    uint64_t differ = 0;  // the bits in which some head differs from the first
    for (size_t i = 0; i < count; ++i) {
        const std::u16string_view key = entries[i]->Key();
        uint64_t units = 0;
        for (size_t u = shared; u < shared + 4; ++u) units = units << 16 | (u < key.size() ? key[u] : 0u);
        heads[i] = Head{units, entries[i], i};
        differ |= units ^ heads[0].units;
    }
    // A byte alike in every head (the high byte of every ASCII unit) takes no pass and no
    // count: counting each byte to find such bytes took 4 % of the wide objects' parse
    // natively.
    for (unsigned shift = 0; shift < 64; shift += 8) {
        if ((differ >> shift & 0xFF) == 0) continue;
        size_t starts[256] = {};
        for (const Head& head : heads) ++starts[head.units >> shift & 0xFF];
        size_t next = 0;
        for (size_t& start : starts) next += std::exchange(start, next);
        for (const Head& head : heads) sorted[starts[head.units >> shift & 0xFF]++] = head;
        heads.swap(sorted);
    }
    // Runs that tie are sorted by whole key and then by the order read, which keeps the
    // sort stable without the memory that a stable sort would ask for (and do without,
    // more slowly, when it cannot be had).
    const auto before = [](const Head& a, const Head& b) {
        const int order = Order(a.entry->Key(), b.entry->Key());
        return order != 0 ? order < 0 : a.read < b.read;
    };
    for (size_t run = 0; run < count;) {
        size_t end = run + 1;
        while (end < count && heads[end].units == heads[run].units) ++end;
        if (end - run > 1) std::sort(heads.begin() + static_cast<std::ptrdiff_t>(run),
                                     heads.begin() + static_cast<std::ptrdiff_t>(end), before);
        run = end;
    }
    for (size_t i = 0; i < count; ++i) entries[i] = heads[i].entry;
    return heads;
}

}  // namespace

// Into the block behind a new entry's key size.
void Members::CopyKey(MemberEntry* entry, std::u16string_view key) {
    auto* units = reinterpret_cast<char16_t*>(&entry->keySize + 1);
    assert(reinterpret_cast<char*>(units) == reinterpret_cast<char*>(entry) + MemberEntry::KeyOffset);
    CopyUnits(units, key.data(), key.size());
}

Members::~Members() {
    if (tree_ && Root()) Release(Root());
}

// Children first, so that no node is looked at after its release. An entry inserted
// into the tree shares its node's block; one that the parser placed stays in the arena.
void Members::Release(MemberNode* node) {
    for (MemberNode* child : node->child)
        if (child) Release(child);
    if (node->entry == reinterpret_cast<MemberEntry*>(node + 1)) node->entry->~MemberEntry();
    ::operator delete(node);
}

MemberEntry* Members::Find(std::u16string_view key) const {
    if (tree_) {
        for (const MemberNode* node = Root(); node;) {
            const int order = Order(key, node->entry->Key());
            if (order == 0) return node->entry;
            node = node->child[order > 0];
        }
        return nullptr;
    }
    MemberEntry* const* sorted = Sorted();
    size_t low = 0;
    size_t high = count_;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = Order(key, sorted[middle]->Key());
        if (order == 0) return sorted[middle];
        if (order < 0) high = middle;
        else low = middle + 1;
    }
    return nullptr;
}

/* A new entry turns a sorted array into a tree first; the new block is had before
   that, and let go if the tree cannot be, so that nothing changes when either fails. */
MemberEntry& Members::Place(std::u16string_view key) {
    if (MemberEntry* entry = Find(key)) return *entry;
    if (count_ == MaxCount) throw std::bad_alloc();
    MemberNode* added = NewNode(key);
    if (!tree_) {
        try {
            BecomeTree();
        } catch (...) {
            ::operator delete(added);
            throw;
        }
    }
    Insert(added);
    return *added->entry;
}

MemberEntry* Members::Make(std::u16string_view key) {
    assert(!tree_ && count_ == 0 && ReadInto());
    if (key.size() > MaxCount) throw std::bad_alloc();
    auto* entry = new (ReadInto()->Allocate(MemberEntry::BlockFor(key.size()))) MemberEntry(static_cast<uint32_t>(key.size()));
    CopyKey(entry, key);
    return entry;
}

// Its memory stays with the arena.
void Members::Discard([[maybe_unused]] MemberEntry* entry) { assert(!entry->value); }

/* The array comes first, for as many entries as were read, so that a failure leaves
   them all as they were read. */
void Members::Adopt(MemberEntry** entries, size_t count, KeyOrders* orders) {
    assert(!tree_ && count_ == 0);
    if (count == 0) return;
    auto** sorted = static_cast<MemberEntry**>(ReadInto()->Allocate(count * sizeof(MemberEntry*)));
    const size_t kept = count < KeyOrders::MinKeys    ? SortFew(entries, count)
                        : count <= KeyOrders::MaxKeys ? SortByShape(entries, count, orders)
                                                      : SortMany(entries, count);
    std::copy(entries, entries + kept, sorted);
    store_.Set(sorted);
    count_ = static_cast<uint32_t>(kept) & MaxCount;
}

/* Insertion, where a key met again takes the place of the entry before it, whose value
   goes: entries[0, kept) stand in strictly ascending key order after each step. For a
   few members nothing beats it. */
size_t Members::SortFew(MemberEntry** entries, size_t count) {
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        MemberEntry* const moving = entries[i];
        const std::u16string_view key = moving->Key();
        size_t j = kept;
        int order = -1;
        while (j > 0 && (order = Order(key, entries[j - 1]->Key())) < 0) --j;
        if (j > 0 && order == 0) {
            entries[j - 1]->value.reset();
            Discard(entries[j - 1]);
            entries[j - 1] = moving;
            continue;
        }
        std::copy_backward(entries + j, entries + kept, entries + kept + 1);
        entries[j] = moving;
        ++kept;
    }
    return kept;
}

/* Up to KeyOrders::MaxKeys members: the order of an object read before with the same
   keys in the same order, or else insertion as in SortFew, of read indices, so that
   what it found can be remembered: order[0, kept) names the entries in strictly
   ascending key order after each step. SortMany's buffers and radix passes cost more
   than insertion for objects of a few dozen members, such as posts of 20 to 40 (a
   timeline parsed 20 % faster with 64 than with 16 as the bound); below
   KeyOrders::MinKeys, remembering costs more than it saves. */
size_t Members::SortByShape(MemberEntry** entries, size_t count, KeyOrders* orders) {
    const uint8_t* known = orders ? orders->Find(entries, count) : nullptr;
    uint8_t order[KeyOrders::MaxKeys] = {};
    size_t kept = 0;
    if (known) {
        kept = count;
    } else {
        bool repeated = false;
        for (size_t i = 0; i < count; ++i) {
            const std::u16string_view key = entries[i]->Key();
            size_t j = kept;
            int side = -1;
            while (j > 0 && (side = Order(key, entries[order[j - 1]]->Key())) < 0) --j;
            if (j > 0 && side == 0) {
                entries[order[j - 1]]->value.reset();
                Discard(entries[order[j - 1]]);
                order[j - 1] = static_cast<uint8_t>(i);
                repeated = true;
                continue;
            }
            std::memmove(order + j + 1, order + j, kept - j);
            order[j] = static_cast<uint8_t>(i);
            ++kept;
        }
        if (orders && !repeated) orders->Remember(entries, order, count);
        known = order;
    }
    MemberEntry* sorted[KeyOrders::MaxKeys];
    for (size_t k = 0; k < kept; ++k) sorted[k] = entries[known[k]];
    std::copy(sorted, sorted + kept, entries);
    return kept;
}

/* A stable sort (SortLarge), then of each run of equal keys the last one stays: only
   neighbours whose heads tie can have equal keys. */
size_t Members::SortMany(MemberEntry** entries, size_t count) {
    const std::vector<Head> heads = SortLarge(entries, count);
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i + 1 < count && heads[i].units == heads[i + 1].units &&
            Order(entries[i]->Key(), entries[i + 1]->Key()) == 0) {
            entries[i]->value.reset();
            Discard(entries[i]);
            continue;
        }
        entries[kept++] = entries[i];
    }
    return kept;
}

// ---- the tree

// A node with its entry behind it and the key behind that, in one heap block.
MemberNode* Members::NewNode(std::u16string_view key) {
    if (key.size() > MaxCount) throw std::bad_alloc();
    void* block = ::operator new(sizeof(MemberNode) + MemberEntry::BlockFor(key.size()));
    auto* node = new (block) MemberNode{nullptr, {nullptr, nullptr}, nullptr, true};
    node->entry = new (node + 1) MemberEntry(static_cast<uint32_t>(key.size()));
    CopyKey(node->entry, key);
    return node;
}

/* A node for each entry of the sorted array, all had before any is linked. */
void Members::BecomeTree() {
    assert(!tree_);
    std::vector<MemberNode*> nodes;
    nodes.reserve(count_);
    try {
        for (size_t i = 0; i < count_; ++i)
            nodes.push_back(new (::operator new(sizeof(MemberNode))) MemberNode{Sorted()[i], {nullptr, nullptr}, nullptr, false});
    } catch (...) {
        for (MemberNode* node : nodes) ::operator delete(node);
        throw;
    }
    unsigned blackDepth = 0;  // the levels that are full in a tree of count_ nodes
    while ((size_t{2} << blackDepth) - 1 <= count_) ++blackDepth;
    store_.Set(nodes.empty() ? nullptr : Link(nodes.data(), nodes.size(), 0, blackDepth));
    if (Root()) Root()->up = nullptr;
    tree_ = 1;
}

/* Halves that differ by one node at most fill every level above blackDepth and leave
   nothing below it. The nodes at blackDepth are red and all others black, so every
   path down passes blackDepth black nodes and no red node has a child. */
MemberNode* Members::Link(MemberNode* const* nodes, size_t count, unsigned depth, unsigned blackDepth) {
    assert(count > 0 && depth <= blackDepth);
    const size_t middle = count / 2;
    MemberNode* node = nodes[middle];
    node->red = depth >= blackDepth;
    const auto subtree = [&](MemberNode* const* part, size_t size) -> MemberNode* {
        if (size == 0) return nullptr;
        MemberNode* child = Link(part, size, depth + 1, blackDepth);
        child->up = node;
        return child;
    };
    node->child[0] = subtree(nodes, middle);
    node->child[1] = subtree(nodes + middle + 1, count - middle - 1);
    return node;
}

// node takes its parent's place; the parent becomes its child on the other side.
void Members::Lift(MemberNode* node) {
    MemberNode* parent = node->up;
    const int side = parent->child[1] == node;
    MemberNode* inner = node->child[!side];
    parent->child[side] = inner;
    if (inner) inner->up = parent;
    node->up = parent->up;
    if (!parent->up) store_.Set(node);
    else parent->up->child[parent->up->child[1] == parent] = node;
    node->child[!side] = parent;
    parent->up = node;
}

/* Down to the new key's place, then the usual red-black repair on the way up: no red
   node has a red child, and every path down holds as many black nodes. */
void Members::Insert(MemberNode* added) {
    assert(tree_);
    const std::u16string_view key = added->entry->Key();
    MemberNode* up = nullptr;
    int side = 0;
    for (MemberNode* node = Root(); node; node = node->child[side]) {
        up = node;
        side = Order(key, node->entry->Key()) > 0;
    }
    added->up = up;
    if (up) up->child[side] = added;
    else store_.Set(added);
    ++count_;
    MemberNode* node = added;
    while (node->up && node->up->red) {  // a red parent is not the root
        MemberNode* parent = node->up;
        MemberNode* grand = parent->up;
        const int parentSide = grand->child[1] == parent;
        MemberNode* uncle = grand->child[!parentSide];
        if (uncle && uncle->red) {
            parent->red = uncle->red = false;
            grand->red = true;
            node = grand;
            continue;
        }
        if ((parent->child[1] == node) != parentSide) {  // the inner grandchild turns outward first
            Lift(node);
            parent = node;
        }
        Lift(parent);
        parent->red = false;
        grand->red = true;
        break;
    }
    Root()->red = false;
}

// ---- KeyOrders

size_t KeyOrders::SlotOf(MemberEntry* const* read, size_t count) {
    const std::u16string_view first = read[0]->Key();
    return (count * 5 + first.size() + (first.empty() ? 0u : first[0])) % Slots;
}

const uint8_t* KeyOrders::Find(MemberEntry* const* read, size_t count) const {
    const size_t slot = SlotOf(read, count);
    if (counts_[slot] != count) return nullptr;
    const Shape& shape = shapes_[slot];
    for (size_t i = 0; i < count; ++i) {
        const std::u16string_view key = read[i]->Key();
        const std::u16string_view known = shape.read[i]->Key();
        if (key.size() != known.size()) return nullptr;
        for (size_t u = 0; u < key.size(); ++u)
            if (key[u] != known[u]) return nullptr;
    }
    return shape.order;
}

void KeyOrders::Remember(MemberEntry* const* read, const uint8_t* order, size_t count) {
    assert(count > 0 && count <= MaxKeys);
    const size_t slot = SlotOf(read, count);
    Shape& shape = shapes_[slot];
    counts_[slot] = static_cast<uint8_t>(count);
    std::copy(read, read + count, shape.read);
    std::copy(order, order + count, shape.order);
}

}  // namespace TarnJson
