#include "json/arena.h"

namespace TarnJson {

Arena::~Arena() {
    while (slabs_) {
        Slab* next = slabs_->next;
        ::operator delete(slabs_);
        slabs_ = next;
    }
}

/* A block of more than a quarter slab gets a slab of its own, behind the current one,
   so that the rest of the current slab stays in use. */
void* Arena::AllocateFromNewSlab(size_t size) {
    const bool own = size > SlabSize / 4;
    const size_t bytes = sizeof(Slab) + (own ? size : SlabSize);
    if (bytes < size) throw std::bad_alloc();
    auto* slab = static_cast<Slab*>(::operator new(bytes));
    char* block = reinterpret_cast<char*>(slab + 1);
    if (own && slabs_) {
        slab->next = slabs_->next;
        slabs_->next = slab;
        return block;
    }
    slab->next = slabs_;
    slabs_ = slab;
    if (own) return block;  // no current slab yet: the next small block opens one
    top_ = block + size;
    end_ = block + SlabSize;
    return block;
}

}  // namespace TarnJson
