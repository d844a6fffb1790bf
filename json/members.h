// The members of an object: their entries in ascending key order, as a sorted array for
// an object read by the parser, and as a red-black tree once a member is inserted.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>

#include "json/arena.h"
#include "json/packed_pointer.h"

namespace TarnJson {

class Value;
class KeyOrders;

// One member of an object: its own copy of the key, kept in the same block right
// behind the key's size, and the value it owns. Entries never move, so that a value's
// position can name its entry.
class MemberEntry {
public:
    MemberEntry(const MemberEntry&) = delete;
    MemberEntry& operator=(const MemberEntry&) = delete;

    std::u16string_view Key() const { return {reinterpret_cast<const char16_t*>(&keySize + 1), keySize}; }

    std::unique_ptr<Value> value;

private:
    friend class Members;
    explicit MemberEntry(uint32_t size) : keySize(size) {}

    /* The key starts right after keySize, on 64-bit machines in the four bytes that
       would pad the entry to eight (nothing writes them once the key is there: the
       value is stored whole), and the block ends with the key: the records took 3.5 %
       less natively. At least the entry itself, for a key of fewer than two units. */
    static constexpr size_t KeyOffset = sizeof(void*) + sizeof(uint32_t);
    static constexpr size_t BlockFor(size_t units) {
        return KeyOffset + units * sizeof(char16_t) > sizeof(MemberEntry) ? KeyOffset + units * sizeof(char16_t)
                                                                            : sizeof(MemberEntry);
    }

    uint32_t keySize;  // the key's units
};

// A place in the tree of an object that has had members inserted: an entry, its
// subtrees of smaller and of larger keys, the node above it and its colour.
struct MemberNode {
    MemberEntry* entry;
    MemberNode* child[2];
    MemberNode* up;
    bool red;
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

/* Keys compare unit by unit as unsigned 16-bit numbers; a key that is a prefix of
   another comes first. Entries are never removed.

   An object that the parser read keeps its entries, and an array of pointers to them
   in key order, in the document's arena: the walk in key order reads that array front
   to back instead of chasing links from entry to entry, a lookup is a binary search,
   and an entry needs no links, so that a member takes a pointer less with its slot
   (an 8 MB array of records of eleven members wrote 7 % faster than through a tree,
   and the records held 9 % less natively). The first member
   inserted, and every member of an object made empty, turns it into a red-black tree
   of nodes on the heap, each pointing at its entry: a lookup and an insertion then
   take logarithmic time whatever follows. */
class Members {
public:
    // The most members an object holds.
    static constexpr uint32_t MaxCount = 0x7FFFFFFFu;

    // In ascending key order; Entry is MemberEntry or const MemberEntry. Two words:
    // the place in the sorted array, or the node in the tree.
    template <class Entry>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MemberEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = Entry*;
        using reference = Entry&;

        Iterator() = default;
        explicit Iterator(MemberEntry* const* at) : at_(at) {}
        explicit Iterator(const MemberNode* node) : node_(node) {}
        Entry& operator*() const { return node_ ? *node_->entry : **at_; }
        Entry* operator->() const { return &**this; }
        Iterator& operator++() {
            if (node_) node_ = Next(node_);
            else ++at_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_ && node_ == other.node_; }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        MemberEntry* const* at_ = nullptr;
        const MemberNode* node_ = nullptr;
    };

    // `arena` (none for an object of the caller's) holds the entries from Make.
    explicit Members(Arena* arena) : store_(arena), count_(0), tree_(0) {}
    Members(const Members&) = delete;
    Members& operator=(const Members&) = delete;
    // Releases the tree and the entries inserted into it; their values must be gone.
    ~Members();

    size_t size() const { return count_; }
    // Read by the parser and not inserted into since: everything lies in the arena.
    bool Parsed() const { return !tree_ && store_.Get() != nullptr; }
    Iterator<const MemberEntry> begin() const {
        return tree_ ? Iterator<const MemberEntry>(First(Root())) : Iterator<const MemberEntry>(Sorted());
    }
    Iterator<const MemberEntry> end() const {
        return tree_ ? Iterator<const MemberEntry>() : Iterator<const MemberEntry>(Sorted() + count_);
    }
    Iterator<MemberEntry> begin() { return tree_ ? Iterator<MemberEntry>(First(Root())) : Iterator<MemberEntry>(Sorted()); }
    Iterator<MemberEntry> end() { return tree_ ? Iterator<MemberEntry>() : Iterator<MemberEntry>(Sorted() + count_); }

    MemberEntry* Find(std::u16string_view key) const;
    // The entry for key: the one there, or a new one without a value in its sorted
    // place. Throws std::bad_alloc, with nothing changed, when the entry cannot be had.
    MemberEntry& Place(std::u16string_view key);

    // What an object being read uses instead of Place for each member: an entry for
    // key in the arena, outside the object (throws std::bad_alloc), and either Adopt
    // for all of them at the end, or Discard for each that stays out.
    MemberEntry* Make(std::u16string_view key);
    void Discard(MemberEntry* entry);
    // Takes `count` entries from Make, in the order read, into this empty object, in
    // one step: of entries with equal keys the last stays, and the others' values are
    // destroyed, in the order read, and the entries discarded. With `orders`, an object
    // whose keys were read in an order seen before is sorted as that one was. Throws
    // std::bad_alloc, with the entries untaken, when the array cannot be had.
    void Adopt(MemberEntry** entries, size_t count, KeyOrders* orders = nullptr);

private:
    friend struct TreeCheck;  // the tests' checker of the tree's shape, defined there only

    // store_ while the object is read: the arena, or none; once it is read: the sorted
    // array (the arena still, for no members); as a tree: the root.
    Arena* ReadInto() const { return static_cast<Arena*>(store_.Get()); }
    MemberEntry* const* Sorted() const { return static_cast<MemberEntry* const*>(store_.Get()); }
    MemberNode* Root() const { return static_cast<MemberNode*>(store_.Get()); }

    static const MemberNode* First(const MemberNode* node) {
        if (node)
            while (node->child[0]) node = node->child[0];
        return node;
    }
    static const MemberNode* Next(const MemberNode* node) {
        if (node->child[1]) return First(node->child[1]);
        while (node->up && node->up->child[1] == node) node = node->up;
        return node->up;
    }

    size_t SortFew(MemberEntry** entries, size_t count);
    size_t SortByShape(MemberEntry** entries, size_t count, KeyOrders* orders);
    size_t SortMany(MemberEntry** entries, size_t count);

    static void CopyKey(MemberEntry* entry, std::u16string_view key);
    static MemberNode* NewNode(std::u16string_view key);
    static void Release(MemberNode* node);
    void BecomeTree();
    static MemberNode* Link(MemberNode* const* nodes, size_t count, unsigned depth, unsigned blackDepth);
    void Insert(MemberNode* added);
    void Lift(MemberNode* node);

    PackedPointer<void> store_;  // what ReadInto, Sorted and Root read
    uint32_t count_ : 31;
    uint32_t tree_ : 1;
};

}  // namespace TarnJson
