// Values as the parser places them in a parsed document's arena.
#pragma once

#include "json/arena.h"
#include "json/value.h"

namespace TarnJson {

// A value that the parser placed in its document's arena: deleting it destroys it and
// leaves its memory to the arena. It is a value of its class in every other way.
template <class T>
class InArena final : public T {
public:
    using T::T;

    static void* operator new(size_t size, Arena& arena) { return arena.Allocate(size); }
    static void operator delete(void*) noexcept {}
    static void operator delete(void*, Arena&) noexcept {}

private:
    static_assert(alignof(T) <= Arena::Alignment);
};

// The kinds whose values hold nothing to release: a container whose elements the parser
// placed, all of one such kind, can destroy them without looking at them.
constexpr bool HoldsNothing(ValueType kind) { return kind == TypeNull || kind == TypeBool || kind == TypeLong; }

// Destroys a value that the parser placed in an arena as a value of `kind`, one of those.
inline void DestroyPlaced(Value* value, ValueType kind) {
    switch (kind) {
    case TypeNull: static_cast<InArena<ValueNull>*>(value)->~InArena(); break;
    case TypeBool: static_cast<InArena<ValueBool>*>(value)->~InArena(); break;
    default: static_cast<InArena<ValueLong>*>(value)->~InArena(); break;
    }
}

}  // namespace TarnJson
