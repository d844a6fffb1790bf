// Memory for the values of one parsed document, carved in order from large slabs and
// released all at once with the arena.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace TarnJson {

// Blocks are handed out front to back from slabs of FirstSlab bytes, then twice as many,
// up to SlabSize; a block of more than OwnSlab bytes gets a slab of its own.
// Single blocks are never given back: the document that owns the arena frees everything
// in it after its values have been destroyed.
// Used by one thread at a time, like the document; any thread may destroy it.
class Arena {
public:
    static constexpr size_t Alignment = alignof(void*);  // values hold pointers and 32-bit numbers
    static constexpr size_t FirstSlab = 4 * 1024;
    static constexpr size_t SlabSize = 64 * 1024;
    // A larger block that does not fit in what is left of the current slab would leave
    // that rest unused if it opened a new one: at SlabSize / 4, the sorted members of
    // objects of 2,000 left 1.5 % of the wide objects' memory unused so, and long
    // texts 3 % of the messages'.
    static constexpr size_t OwnSlab = SlabSize / 16;
    static constexpr size_t MaxBlock = static_cast<size_t>(-1) / 2;

    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena();

    // size bytes aligned to Alignment; throws std::bad_alloc.
    void* Allocate(size_t size) {
        if (size > MaxBlock) throw std::bad_alloc();
        size = (size + Alignment - 1) & ~(Alignment - 1);
        if (static_cast<size_t>(end_ - top_) < size) return AllocateFromNewSlab(size);
        void* block = top_;
        top_ += size;
        assert(reinterpret_cast<uintptr_t>(block) % Alignment == 0 && top_ <= end_);
        return block;
    }

    /* Like Allocate, for a document's root value, behind a mark of whether the
       document may hold memory outside its arena since its parse: a value given to a
       parsed container, an entry it gains, a text a parsed string is given
       (NoteChange). Until then the document can be let go with its arena, without a
       call to each value's destructor. The mark belongs to that one document, and is
       found from its root by address, so no field of the values holds it. */
    void* AllocateRoot(size_t size) {
        auto* mark = new (Allocate(sizeof(RootMark) + size)) RootMark{nullptr, false};
        mark->root = mark + 1;
        return mark->root;
    }
    static void NoteChange(void* root) { MarkOf(root).changed = true; }
    static bool Changed(void* root) { return MarkOf(root).changed; }

private:
    struct alignas(Alignment) Slab {
        Slab* next;
    };
    // In front of a block that AllocateRoot gave; Alignment keeps that block aligned.
    struct alignas(Alignment) RootMark {
        void* root;  // the block after it: what tells a root from any other value
        bool changed;
    };

    static RootMark& MarkOf(void* root) {
        RootMark& mark = static_cast<RootMark*>(root)[-1];
        assert(mark.root == root);
        return mark;
    }

    void* AllocateFromNewSlab(size_t size);

    Slab* slabs_ = nullptr;  // the newest first
    char* top_ = nullptr;    // the free part of the current slab
    char* end_ = nullptr;
    size_t nextSlab_ = FirstSlab;  // doubles up to SlabSize
};

/* Copies `count` units into a block. Keys and most texts are a few units long, and for
   them a call to memcpy costs more than the copy: they go in fixed-size moves. */
inline void CopyUnits(char16_t* to, const char16_t* from, size_t count) {
    if (count >= 16) {
        std::memcpy(to, from, count * sizeof(char16_t));
        return;
    }
    if (count & 8) {
        std::memcpy(to, from, 16);
        to += 8;
        from += 8;
    }
    if (count & 4) {
        std::memcpy(to, from, 8);
        to += 4;
        from += 4;
    }
    if (count & 2) {
        std::memcpy(to, from, 4);
        to += 2;
        from += 2;
    }
    if (count & 1) *to = *from;
}

}  // namespace TarnJson
