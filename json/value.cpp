#include "json/value.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <tuple>
#include <type_traits>

namespace TarnJson {

namespace {

// Keys take part in comparisons, and are stored, only up to their first NUL unit.
std::u16string_view KeyPart(std::u16string_view key) {
    return key.substr(0, key.find(u'\0'));
}

}  // namespace

Value::Value(ValueType kind, Value* container) : Handle(container, this), type(kind) {}

// ---- where values live

namespace {

// The word before each value: the arena that holds it, or none for a block of its own.
constexpr size_t HeaderSize = sizeof(Arena*);
static_assert(alignof(Value) <= HeaderSize && HeaderSize <= Arena::Alignment);

void* Place(void* block, Arena* arena) {
    *static_cast<Arena**>(block) = arena;
    return static_cast<char*>(block) + HeaderSize;
}

// Classes that keep units of their own (texts, member entries) keep them in the arena too.
template <class T>
std::unique_ptr<Value> Make(Value* container, Arena* arena) {
    if (!arena) return std::make_unique<T>(container);
    if constexpr (std::is_constructible_v<T, Value*, Arena*>)
        return std::unique_ptr<Value>(new (*arena) T(container, arena));
    else
        return std::unique_ptr<Value>(new (*arena) T(container));
}

}  // namespace

void* Value::operator new(size_t size) { return Place(::operator new(size + HeaderSize), nullptr); }

void* Value::operator new(size_t size, Arena& arena) { return Place(arena.Allocate(size + HeaderSize), &arena); }

void Value::operator delete(void* value) {
    if (!value) return;
    void* block = static_cast<char*>(value) - HeaderSize;
    if (!*static_cast<Arena**>(block)) ::operator delete(block);
}

void Value::operator delete(void*, Arena&) {}

std::unique_ptr<Value> CreateValue(ValueType type, Value* container) {
    return CreateValue(type, container, nullptr);
}

std::unique_ptr<Value> CreateValue(ValueType type, Value* container, Arena* arena) {
    switch (type) {
    case TypeNull: return Make<ValueNull>(container, arena);
    case TypeObject: return Make<ValueObject>(container, arena);
    case TypeBool: return Make<ValueBool>(container, arena);
    case TypeString: return Make<ValueString>(container, arena);
    case TypeLong: return Make<ValueLong>(container, arena);
    case TypeArray: return Make<ValueArray>(container, arena);
    default: return nullptr;
    }
}

// ---- ValueArray

ValueArray::~ValueArray() {
    for (int32_t i = 0; i < count; ++i) {
        Value* element = elements[i];
        elements[i] = nullptr;
        delete element;
    }
    if (!inArena) std::free(elements);
}

const Value& ValueArray::At(int32_t index) const {
    if (index < 0 || index >= count)
        throw std::invalid_argument("TarnJson: array index out of range");
    return *elements[index];
}

Value& ValueArray::At(int32_t index) {
    return const_cast<Value&>(static_cast<const ValueArray&>(*this).At(index));
}

/* Grows by GrowthStep slots at a time. realloc keeps the 5, 10, 15 ... capacities
   while letting large arrays grow in place instead of being copied each time; storage
   in the arena moves to a malloc block the first time it is full. */
Value& ValueArray::Append(std::unique_ptr<Value> value) {
    value->position = ValuePosition::Element(count);
    value->parent = this;
    if (count == capacity) {
        const int32_t grown = capacity + GrowthStep;
        const size_t bytes = sizeof(Value*) * static_cast<size_t>(grown);
        void* storage = inArena ? std::malloc(bytes) : std::realloc(elements, bytes);
        if (!storage) throw std::bad_alloc();
        if (inArena && count > 0) std::memcpy(storage, elements, sizeof(Value*) * static_cast<size_t>(count));
        elements = static_cast<Value**>(storage);
        capacity = grown;
        inArena = false;
    }
    elements[count] = value.release();
    return *elements[count++];
}

void ValueArray::TakeElements(Value* const* values, int32_t taken, Arena* arena) {
    if (taken == 0) return;
    const int32_t size = (taken + GrowthStep - 1) / GrowthStep * GrowthStep;
    const size_t bytes = sizeof(Value*) * static_cast<size_t>(size);
    void* storage = arena ? arena->Allocate(bytes) : std::malloc(bytes);
    if (!storage) throw std::bad_alloc();
    std::memcpy(storage, values, sizeof(Value*) * static_cast<size_t>(taken));
    elements = static_cast<Value**>(storage);
    count = taken;
    capacity = size;
    inArena = arena != nullptr;
}

/* The value's position says which slot to look at. */
Value* ValueArray::ConvertElement(Value& value, ValueType kind) {
    if (value.type == kind) return &value;
    const int32_t i = value.position.Index();
    if (value.parent != this || i < 0 || i >= count || elements[i] != &value) return nullptr;
    std::unique_ptr<Value> replacement = CreateValue(kind, this);
    if (!replacement) return nullptr;
    replacement->position = ValuePosition::Element(i);
    std::unique_ptr<Value> old(elements[i]);
    elements[i] = replacement.release();
    return elements[i];
}

bool ValueArray::HasNested() const {
    for (int32_t i = 0; i < count; ++i) {
        const ValueType kind = elements[i]->type;
        if (kind == TypeArray || kind == TypeObject) return true;
    }
    return false;
}

// ---- ValueObject

ValueObject::~ValueObject() {
    // Key order; reset clears the entry before it destroys the value. Entries and keys
    // in an arena hold nothing else and are released with it, without a second walk.
    for (MemberEntry& entry : members) entry.second.reset();
    if (!members.get_allocator().GetArena()) members.~Members();
}

const MemberEntry* ValueObject::Find(std::u16string_view key) const {
    const auto found = members.find(KeyPart(key));
    return found == members.end() ? nullptr : &*found;
}

Value& ValueObject::SetMember(std::u16string_view key, std::unique_ptr<Value> value) {
    return Store(KeyPart(key), std::move(value));
}

Value& ValueObject::Store(std::u16string_view key, std::unique_ptr<Value> value) {
    value->parent = this;
    // One descent of the tree: the entry is made first and dropped if the key is there.
    const auto place = members.emplace(std::piecewise_construct,
                                       std::forward_as_tuple(key, ArenaText::allocator_type(members.get_allocator())),
                                       std::forward_as_tuple()).first;
    value->position = ValuePosition::Member(&*place);
    place->second = std::move(value);  // stores the new value, then destroys the earlier one
    return *place->second;
}

/* The value's position names its entry; an entry of this object holds it only if
   the value's parent is this object. */
Value* ValueObject::ConvertMember(Value& value, ValueType kind) {
    if (value.type == kind) return &value;
    auto* entry = const_cast<MemberEntry*>(value.position.Entry());
    if (value.parent != this || !entry || entry->second.get() != &value) return nullptr;
    std::unique_ptr<Value> replacement = CreateValue(kind, this);
    if (!replacement) return nullptr;
    replacement->position = ValuePosition::Member(entry);
    entry->second = std::move(replacement);
    return entry->second.get();
}

Handle ValueObject::MemberHandle(std::u16string_view key) {
    if (const MemberEntry* entry = Find(key)) return Handle(this, entry->second.get());
    return Handle(this, &SetMember(key, std::make_unique<ValueNull>(this)));
}

// ---- Handle

/* Puts a new value of `kind` where the target stands in its container; the target
   is destroyed unless it already has that kind. */
Value* Handle::ReplaceInParent(ValueType kind) {
    switch (parent->Type()) {
    case TypeObject: return static_cast<ValueObject*>(parent)->ConvertMember(*target, kind);
    case TypeArray: return static_cast<ValueArray*>(parent)->ConvertElement(*target, kind);
    default: return nullptr;
    }
}

Handle Handle::Member(const char16_t* key) {
    if (!target || !key) return EmptyHandle();
    if (target->Type() == TypeObject) return static_cast<ValueObject*>(target)->MemberHandle(key);
    if (!parent) return EmptyHandle();
    // Reached through a value's own handle part, the conversion would destroy *this.
    if (target == this) return Handle(*this).Member(key);
    const Text kept = key;  // the key may be the text of the value that is replaced
    target = ReplaceInParent(TypeObject);
    if (!target) return EmptyHandle();
    return static_cast<ValueObject*>(target)->MemberHandle(kept);
}

const char16_t* Handle::AsText() const {
    if (!target || target->Type() != TypeString) return nullptr;
    return static_cast<const ValueString*>(target)->text.c_str();
}

int32_t Handle::AsNumber() const {
    if (!target || target->Type() != TypeLong) return 0;
    return static_cast<const ValueLong*>(target)->number;
}

void Handle::SetText(const char16_t* text) {
    if (!parent || !target) return;
    if (target == this) return Handle(*this).SetText(text);  // as in Member
    Text kept = text ? text : u"";  // the text may lie inside the value that is replaced
    target = ReplaceInParent(TypeString);
    if (target) static_cast<ValueString*>(target)->text.assign(kept);
}

// ---- Document

void Document::SetRoot(std::unique_ptr<Value> value) {
    root = std::move(value);
    target = root.get();
}

/* The earlier root goes first, then the arena that held it. */
void Document::UseArena(std::unique_ptr<Arena> place, std::unique_ptr<Value> value) {
    SetRoot(std::move(value));
    arena = std::move(place);
}

Handle Document::Member(const char16_t* key) {
    if (!key) return EmptyHandle();
    if (!root) SetRoot(std::make_unique<ValueObject>(nullptr));
    return Handle::Member(key);
}

}  // namespace TarnJson
