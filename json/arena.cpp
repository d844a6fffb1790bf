#include "json/arena.h"

#include <cassert>

namespace TarnJson {

Arena::~Arena() {
    while (slabs_) {
        Slab* next = slabs_->next;
        ::operator delete(slabs_);
        slabs_ = next;
    }
}

/* Slabs start small, so that a small document takes little, and double up to SlabSize.
   A block of more than OwnSlab bytes gets a slab of its own, behind the current
   one, so that the rest of the current slab stays in use. */
void* Arena::AllocateFromNewSlab(size_t size) {
    const bool own = size > OwnSlab;
    const size_t slab = own ? size : size > nextSlab_ / 2 ? SlabSize : nextSlab_;
    assert(size <= slab && size % Alignment == 0);
    const size_t bytes = sizeof(Slab) + slab;
    if (bytes < size) throw std::bad_alloc();
    auto* block = static_cast<Slab*>(::operator new(bytes));
    char* first = reinterpret_cast<char*>(block + 1);
    if (own && slabs_) {
        block->next = slabs_->next;
        slabs_->next = block;
        return first;
    }
    block->next = slabs_;
    slabs_ = block;
    if (own) return first;  // no current slab yet: the next small block opens one
    if (nextSlab_ < SlabSize) nextSlab_ *= 2;
    top_ = first + size;
    end_ = first + slab;
    return first;
}

}  // namespace TarnJson
