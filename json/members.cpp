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
    for (size_t i = 0; i < count; ++i) {
        const std::u16string_view key = entries[i]->Key();
        uint64_t units = 0;
        for (size_t u = shared; u < shared + 4; ++u) units = units << 16 | (u < key.size() ? key[u] : 0u);
        heads[i] = Head{units, entries[i], i};
    }
    for (unsigned shift = 0; shift < 64; shift += 8) {
        size_t starts[256] = {};
        for (const Head& head : heads) ++starts[head.units >> shift & 0xFF];
        if (starts[heads[0].units >> shift & 0xFF] == count) continue;  // all alike in this byte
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

Members::~Members() {
    if (!arena_ && root_) Release(root_);
}

// Children first, so that no entry is looked at after its release.
void Members::Release(MemberEntry* entry) {
    for (MemberEntry* child : entry->child)
        if (child) Release(child);
    entry->~MemberEntry();
    ::operator delete(entry);
}

MemberEntry* Members::Find(std::u16string_view key) const {
    MemberEntry* entry = root_;
    while (entry) {
        const int order = Order(key, entry->Key());
        if (order == 0) return entry;
        entry = entry->child[order > 0];
    }
    return nullptr;
}

MemberEntry& Members::Place(std::u16string_view key) {
    MemberEntry* path[MaxDepth + 1];  // the way down, and then the new entry
    int sides[MaxDepth];              // the side of path[i + 1] below path[i]
    unsigned depth = 0;
    for (MemberEntry* entry = root_; entry; entry = entry->child[sides[depth++]]) {
        assert(depth < MaxDepth);
        const int order = Order(key, entry->Key());
        if (order == 0) return *entry;
        path[depth] = entry;
        sides[depth] = order > 0;
    }
    if (count_ == std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    MemberEntry* added = Make(key);
    added->SetRed(true);
    if (depth == 0) root_ = added;
    else path[depth - 1]->child[sides[depth - 1]] = added;
    path[depth] = added;
    ++count_;
    Rebalance(path, sides, depth);
    return *added;
}

MemberEntry* Members::Make(std::u16string_view key) {
    if (key.size() >= MemberEntry::RedBit) throw std::bad_alloc();
    const size_t bytes = sizeof(MemberEntry) + key.size() * sizeof(char16_t);
    void* block = arena_ ? arena_->Allocate(bytes) : ::operator new(bytes);
    auto* entry = new (block) MemberEntry(static_cast<uint32_t>(key.size()));
    CopyUnits(reinterpret_cast<char16_t*>(entry + 1), key.data(), key.size());
    return entry;
}

void Members::Discard(MemberEntry* entry) {
    assert(!entry->value);  // its value goes first
    if (arena_) return;
    entry->~MemberEntry();
    ::operator delete(entry);
}

/* Sorted by insertion up to KeyOrders::MaxKeys members, where a key met again takes
   the place of the entry before it; larger objects are sorted stably (SortLarge), so
   that the last of a run of equal keys is the one that stays. SortLarge's buffers and
   radix passes cost more than insertion for objects of a few dozen members, such as
   posts of 20 to 40 (a timeline parsed 20 % faster with 64 than with 16). From
   KeyOrders::MinKeys members on, insertion moves read indices, so that what it found
   can be remembered in `orders`; below, remembering costs more than it saves. */
void Members::Adopt(MemberEntry** entries, size_t count, KeyOrders* orders) {
    assert(!root_ && count_ == 0);
    if (count == 0) return;
    size_t kept = 0;
    if (count < KeyOrders::MinKeys) {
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
    } else if (count <= KeyOrders::MaxKeys) {
        const uint8_t* known = orders ? orders->Find(entries, count) : nullptr;
        uint8_t order[KeyOrders::MaxKeys];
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
    } else {
        const std::vector<Head> heads = SortLarge(entries, count);
        for (size_t i = 0; i < count; ++i) {
            if (i + 1 < count && heads[i].units == heads[i + 1].units &&
                Order(entries[i]->Key(), entries[i + 1]->Key()) == 0) {
                entries[i]->value.reset();
                Discard(entries[i]);
                continue;
            }
            entries[kept++] = entries[i];
        }
    }
    unsigned blackDepth = 0;  // the levels that are full in a tree of kept entries
    while ((size_t{2} << blackDepth) - 1 <= kept) ++blackDepth;
    assert(blackDepth < MaxDepth / 2);
    root_ = Link(entries, kept, 0, blackDepth);
    count_ = static_cast<uint32_t>(kept);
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

/* Halves that differ by one entry at most fill every level above blackDepth and leave
   nothing below it. The entries at blackDepth are red and all others black, so every
   path down passes blackDepth black entries and no red entry has a child. Entries from
   Make have no children yet. */
MemberEntry* Members::Link(MemberEntry* const* sorted, size_t count, unsigned depth, unsigned blackDepth) {
    assert(count > 0 && depth <= blackDepth);
    const auto subtree = [depth, blackDepth](MemberEntry* const* part, size_t size) -> MemberEntry* {
        if (size == 0) return nullptr;
        if (size > 1) return Link(part, size, depth + 1, blackDepth);
        part[0]->SetRed(depth + 1 >= blackDepth);
        return part[0];
    };
    const size_t middle = count / 2;
    MemberEntry* entry = sorted[middle];
    entry->SetRed(depth >= blackDepth);
    entry->child[0] = subtree(sorted, middle);
    entry->child[1] = subtree(sorted + middle + 1, count - middle - 1);
    return entry;
}

/* The usual red-black repair after adding a red leaf, climbing the path that Place
   came down (path[depth] is the new entry): no red entry has a red child, and every
   path down holds as many black entries. */
void Members::Rebalance(MemberEntry** path, const int* sides, unsigned depth) {
    assert(path[depth]->Red() && !path[depth]->child[0] && !path[depth]->child[1]);
    while (depth >= 2 && path[depth - 1]->Red()) {  // a red parent is not the root
        MemberEntry* parent = path[depth - 1];
        MemberEntry* grand = path[depth - 2];
        const int side = sides[depth - 2];
        assert(!grand->Red() && grand->child[side] == parent);  // a red parent's parent is black
        MemberEntry* uncle = grand->child[!side];
        if (uncle && uncle->Red()) {
            parent->SetRed(false);
            uncle->SetRed(false);
            grand->SetRed(true);
            depth -= 2;
            continue;
        }
        MemberEntry* entry = path[depth];
        if (sides[depth - 1] != side) {  // the inner grandchild turns outward first
            parent->child[!side] = entry->child[side];
            entry->child[side] = parent;
            parent = entry;
        }
        grand->child[side] = parent->child[!side];
        parent->child[!side] = grand;
        if (depth >= 3) path[depth - 3]->child[sides[depth - 3]] = parent;
        else root_ = parent;
        parent->SetRed(false);
        grand->SetRed(true);
        break;
    }
    root_->SetRed(false);
}

}  // namespace TarnJson
