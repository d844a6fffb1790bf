// Values as the parser places them in a parsed document's arena.
#pragma once

#include <typeinfo>

#include "json/arena.h"
#include "json/value.h"

namespace TarnJson {

// Asks InArena's allocation for a document's root (Arena::AllocateRoot).
struct AsRoot {};

// A value that the parser placed in its document's arena: deleting it destroys it and
// leaves its memory to the arena. It is a value of its class in every other way.
template <class T>
class InArena final : public T {
public:
    using T::T;

    static void* operator new(size_t size, Arena& arena) { return arena.Allocate(size); }
    static void operator delete(void*) noexcept {}
    static void operator delete(void*, Arena&) noexcept {}
    static void* operator new(size_t size, Arena& arena, AsRoot) { return arena.AllocateRoot(size); }
    static void operator delete(void*, Arena&, AsRoot) noexcept {}

private:
    static_assert(alignof(T) <= Arena::Alignment);
};

/* Whether a value without a container is a root that a document's parse placed, behind
   its arena's mark of changes (Arena::AllocateRoot): the parser places every other value
   in a container, and a value read on its own through Value::Parse is not an InArena. */
inline bool PlacedAsRoot(const Value& value) {
    switch (value.Type()) {
    case TypeObject: return typeid(value) == typeid(InArena<ValueObject>);
    case TypeBool: return typeid(value) == typeid(InArena<ValueBool>);
    case TypeString: return typeid(value) == typeid(InArena<ValueString>);
    case TypeLong: return typeid(value) == typeid(InArena<ValueLong>);
    case TypeArray: return typeid(value) == typeid(InArena<ValueArray>);
    default: return false;
    }
}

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
