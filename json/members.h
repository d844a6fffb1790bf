// The members of an object: a red-black tree of entries in ascending key order.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>

#include "json/arena.h"

namespace TarnJson {

class Value;
class KeyOrders;

// One member of an object: its own copy of the key, kept in the same block right
// behind the entry, and the value it owns.
class MemberEntry {
public:
    MemberEntry(const MemberEntry&) = delete;
    MemberEntry& operator=(const MemberEntry&) = delete;

    std::u16string_view Key() const {
        return {reinterpret_cast<const char16_t*>(this + 1), static_cast<size_t>(keySize & ~RedBit)};
    }

    std::unique_ptr<Value> value;

private:
    friend class Members;
    friend struct TreeCheck;  // the tests' checker of the tree's shape, defined there only
    static constexpr uint32_t RedBit = 0x80000000u;

    explicit MemberEntry(uint32_t size) : keySize(size) {}

    bool Red() const { return (keySize & RedBit) != 0; }
    void SetRed(bool red) { keySize = red ? keySize | RedBit : keySize & ~RedBit; }

    // Without a link up: the operations that climb keep the path they came down.
    MemberEntry* child[2] = {};  // the subtrees of smaller and of larger keys
    uint32_t keySize;            // the key's units, with the colour in the top bit
};

/* How recent small objects' keys, in the order read, sort. The objects of a document
   mostly come in a few kinds whose members always stand in the same order (the posts
   of a timeline, the records of a list), so an object read with the same keys in the
   same order as a remembered one is sorted by taking its entries in that one's order:
   one comparison per key instead of a sort's many, whose outcomes the processor cannot
   guess. A few slots, picked by the count and the first key, keep the latest of each.
   It points at the entries it learnt from, which must outlive it (a parse's arena). */
class KeyOrders {
public:
    // Objects of MinKeys to MaxKeys members; the others are sorted without it.
    static constexpr size_t MinKeys = 8;
    static constexpr size_t MaxKeys = 64;
    static_assert(MaxKeys <= UINT8_MAX);

    // The read indices in key order of an object read earlier with the same keys in the
    // same order as `read`, or nullptr.
    const uint8_t* Find(MemberEntry* const* read, size_t count) const;
    // Remembers that `read`, without repeated keys, sorts as `order` says.
    void Remember(MemberEntry* const* read, const uint8_t* order, size_t count);

private:
    static constexpr size_t Slots = 16;
    struct Shape {
        const MemberEntry* read[MaxKeys];
        uint8_t order[MaxKeys];
    };
    static size_t SlotOf(MemberEntry* const* read, size_t count);

    // The keys of each slot's shape, 0 while it has learnt none; together, so that a
    // reader starts with one small store instead of one in each slot.
    uint8_t counts_[Slots] = {};
    Shape shapes_[Slots];  // unset while its count is 0
};

// Keys compare unit by unit as unsigned 16-bit numbers; a key that is a prefix of
// another comes first. Entries come from the object's arena when it has one (and are
// released with it), else each is a heap block of its own. Entries are never removed.
class Members {
public:
    // A red-black tree of 2^32 entries is at most 64 deep.
    static constexpr unsigned MaxDepth = 64;

    // In ascending key order; Entry is MemberEntry or const MemberEntry. It holds the
    // path down to the current entry.
    template <class Entry>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MemberEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = Entry*;
        using reference = Entry&;

        Iterator() = default;
        explicit Iterator(Entry* root) { Descend(root); }
        Entry& operator*() const { return *path_[depth_ - 1]; }
        Entry* operator->() const { return path_[depth_ - 1]; }
        Iterator& operator++() {
            assert(depth_ > 0);  // not past the end
            Descend(path_[--depth_]->child[1]);
            return *this;
        }
        bool operator==(const Iterator& other) const { return Current() == other.Current(); }
        bool operator!=(const Iterator& other) const { return Current() != other.Current(); }

    private:
        // The smallest key below `entry`, and the entries on the way whose smaller
        // keys come first.
        void Descend(Entry* entry) {
            for (; entry; entry = entry->child[0]) {
                assert(depth_ < MaxDepth);
                path_[depth_++] = entry;
            }
        }
        Entry* Current() const { return depth_ ? path_[depth_ - 1] : nullptr; }

        Entry* path_[MaxDepth];
        unsigned depth_ = 0;
    };

    explicit Members(Arena* arena) : arena_(arena) {}
    Members(const Members&) = delete;
    Members& operator=(const Members&) = delete;
    // Releases heap entries; their values must be gone already.
    ~Members();

    size_t size() const { return count_; }
    Iterator<const MemberEntry> begin() const { return Iterator<const MemberEntry>(root_); }
    Iterator<const MemberEntry> end() const { return Iterator<const MemberEntry>(); }
    Iterator<MemberEntry> begin() { return Iterator<MemberEntry>(root_); }
    Iterator<MemberEntry> end() { return Iterator<MemberEntry>(); }

    MemberEntry* Find(std::u16string_view key) const;
    // The entry for key: the one there, or a new one without a value in its sorted
    // place. Throws std::bad_alloc, with nothing changed, when the entry cannot be had.
    MemberEntry& Place(std::u16string_view key);

    // What an object being read uses instead of Place for each member: an entry for
    // key outside the tree (throws std::bad_alloc), and either Adopt for all of them
    // at the end, or Discard for each that stays out.
    MemberEntry* Make(std::u16string_view key);
    void Discard(MemberEntry* entry);
    // Takes `count` entries from Make, in the order read, into this empty tree, in one
    // step: of entries with equal keys the last stays, and the others' values are
    // destroyed, in the order read, and the entries discarded. With `orders`, a small
    // object whose keys were read in an order seen before is sorted as that one was.
    void Adopt(MemberEntry** entries, size_t count, KeyOrders* orders = nullptr);

private:
    friend struct TreeCheck;

    static void Release(MemberEntry* entry);
    static MemberEntry* Link(MemberEntry* const* sorted, size_t count, unsigned depth, unsigned blackDepth);
    void Rebalance(MemberEntry** path, const int* sides, unsigned depth);

    MemberEntry* root_ = nullptr;
    Arena* arena_;  // none: entries on the heap
    uint32_t count_ = 0;
};

}  // namespace TarnJson
