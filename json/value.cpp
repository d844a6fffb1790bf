#include "json/value.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "json/arena_values.h"
#include "json/fetch_ahead.h"

namespace TarnJson {

namespace {

// Keys take part in comparisons, and are stored, only up to their first NUL unit.
std::u16string_view KeyPart(std::u16string_view key) {
    return key.substr(0, key.find(u'\0'));
}

/* Marks the document that holds `placed`, a value the parser placed, as changed: its
   values may hold memory outside its arena from now on. The containers of such a value
   are the parser's too, up to the root that its arena marks (Arena::AllocateRoot), and
   no more of them than the reader lets texts nest; changes are rare next to parses. A
   value read on its own (Value::Parse) has no document and no mark, and is destroyed
   value by value anyway. */
void NoteChangeUnder(Value& placed) {
    Value* value = &placed;
    while (value->Parent()) value = value->Parent();
    if (PlacedAsRoot(*value)) Arena::NoteChange(value);
}

/* The string that holds `text`, a text the parser placed: it places texts in strings
   only (ReadText). Both compilers lay a class with a virtual table out as offsetof
   expects. */
ValueString& StringOf(ValueText& text) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t offset = offsetof(ValueString, text);
#pragma GCC diagnostic pop
    auto& string = *reinterpret_cast<ValueString*>(reinterpret_cast<char*>(&text) - offset);
    assert(string.Type() == TypeString && &string.text == &text);
    return string;
}

}  // namespace

std::unique_ptr<Value> CreateValue(ValueType type, Value* container) {
    switch (type) {
    case TypeNull: return std::make_unique<ValueNull>(container);
    case TypeObject: return std::make_unique<ValueObject>(container);
    case TypeBool: return std::make_unique<ValueBool>(container);
    case TypeString: return std::make_unique<ValueString>(container);
    case TypeLong: return std::make_unique<ValueLong>(container);
    case TypeArray: return std::make_unique<ValueArray>(container);
    default: return nullptr;
    }
}

// ---- ValueText

namespace {

// The bytes for size units and a NUL; throws std::length_error past what a text may hold.
size_t TextBytes(size_t size) {
    if (size > 0x7FFFFFFFu) throw std::length_error("TarnJson: text too long");
    return (size + 1) * sizeof(char16_t);
}

}  // namespace

ValueText::Capacity ValueText::OwnCapacity() const {
    Capacity capacity;
    std::memcpy(&capacity, reinterpret_cast<const char*>(data()) - sizeof capacity, sizeof capacity);
    return capacity;
}

void ValueText::Release() {
    if (size_ & OwnBlock) ::operator delete(const_cast<char*>(reinterpret_cast<const char*>(data()) - sizeof(Capacity)));
}

/* Reuses a block of our own that is large enough; otherwise the new block is filled
   before the old one goes, so `text` may lie in it. */
void ValueText::assign(std::u16string_view text) {
    const size_t bytes = TextBytes(text.size());
    if (Parsed()) NoteChangeUnder(StringOf(*this));  // the string may hold a block of its own from now on
    const auto size = static_cast<uint32_t>(text.size());
    if ((size_ & OwnBlock) && size <= OwnCapacity()) {
        auto* units = const_cast<char16_t*>(data());
        std::memmove(units, text.data(), size * sizeof(char16_t));
        units[size] = u'\0';
        size_ = size | OwnBlock;
        return;
    }
    if (size == 0) {
        Release();
        units_.Set(None);
        size_ = 0;
        return;
    }
    auto* block = static_cast<char*>(::operator new(sizeof(Capacity) + bytes));
    std::memcpy(block, &size, sizeof size);
    auto* units = reinterpret_cast<char16_t*>(block + sizeof(Capacity));
    std::memcpy(units, text.data(), size * sizeof(char16_t));
    units[size] = u'\0';
    Release();
    units_.Set(units);
    size_ = size | OwnBlock;
}

void ValueText::Keep(std::u16string_view text, Arena& arena) {
    auto* units = static_cast<char16_t*>(arena.Allocate(TextBytes(text.size())));
    CopyUnits(units, text.data(), text.size());
    units[text.size()] = u'\0';
    Release();
    units_.Set(units);
    size_ = static_cast<uint32_t>(text.size());
}

// ---- ValueArray

/* Elements of a kind that holds nothing, placed by the parser, are destroyed without a
   look at them: a long array of numbers is not read through once more. Other parsed
   elements are fetched one ahead. */
ValueArray::~ValueArray() {
    const bool fetch = inArena && placedKind == TypeNone;
    for (int32_t i = 0; i < count; ++i) {
        if (fetch) FetchElement<FetchFor::Writing>(elements, i + 1, count);
        Value* element = elements[i];
        elements[i] = nullptr;
        if (placedKind != TypeNone) DestroyPlaced(element, placedKind);
        else delete element;
    }
    if (!inArena) ::operator delete(elements);
}

const Value& ValueArray::At(int32_t index) const {
    if (index < 0 || index >= count)
        throw std::invalid_argument("TarnJson: array index out of range");
    return *elements[index];
}

Value& ValueArray::At(int32_t index) {
    return const_cast<Value&>(static_cast<const ValueArray&>(*this).At(index));
}

/* Grows by GrowthStep slots at a time into a new block, the elements copied over;
   storage in the arena moves to a block of its own the first time it is full. Arrays
   are appended to only outside a parse, where they are small. */
Value& ValueArray::Append(std::unique_ptr<Value> value) {
    if (inArena) NoteChangeUnder(*this);
    placedKind = TypeNone;
    value->position = ValuePosition::Element(count);
    value->parent = this;
    if (count == capacity) {
        const int32_t grown = capacity + GrowthStep;
        auto* storage = static_cast<Value**>(::operator new(sizeof(Value*) * static_cast<size_t>(grown)));
        if (count > 0) std::memcpy(storage, elements, sizeof(Value*) * static_cast<size_t>(count));
        if (!inArena) ::operator delete(elements);
        elements = storage;
        capacity = grown;
        inArena = false;
    }
    elements[count] = value.release();
    return *elements[count++];
}

Value** ValueArray::StorageFor(int32_t taken, Arena& arena) {
    const int32_t size = (taken + GrowthStep - 1) / GrowthStep * GrowthStep;
    elements = static_cast<Value**>(arena.Allocate(sizeof(Value*) * static_cast<size_t>(size)));
    capacity = size;
    inArena = true;
    return elements;
}

/* The value's position says which slot to look at. */
Value* ValueArray::ConvertElement(Value& value, ValueType kind) {
    if (value.type == kind) return &value;
    const int32_t i = value.position.Index();
    if (value.parent != this || i < 0 || i >= count || elements[i] != &value) return nullptr;
    std::unique_ptr<Value> replacement = CreateValue(kind, this);
    if (!replacement) return nullptr;
    if (inArena) NoteChangeUnder(*this);
    placedKind = TypeNone;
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

/* Key order; reset clears the entry before it destroys the value. The entries and
   their keys go after this, with members. A large parsed object's values lie in the
   order read, about random in key order, so a second walk some entries ahead fetches
   the values before they are reached. A small object's lie close together, and the
   second walk would only slow it down. */
ValueObject::~ValueObject() {
    constexpr int Ahead = 16;
    if (members.size() < 256) {
        for (MemberEntry& entry : members) entry.value.reset();
        return;
    }
    const auto end = members.end();
    auto ahead = members.begin();
    for (int i = 0; i < Ahead && ahead != end; ++i) ++ahead;
    for (MemberEntry& entry : members) {
        if (ahead != end) {
            TARNJSON_PREFETCH(ahead->value.get(), static_cast<int>(FetchFor::Writing));
            ++ahead;
        }
        entry.value.reset();
    }
}

const MemberEntry* ValueObject::Find(std::u16string_view key) const { return members.Find(KeyPart(key)); }

Value& ValueObject::SetMember(std::u16string_view key, std::unique_ptr<Value> value) {
    if (members.Parsed()) NoteChangeUnder(*this);
    value->parent = this;
    MemberEntry& entry = members.Place(KeyPart(key));
    value->position = ValuePosition::Member(&entry);
    entry.value = std::move(value);  // stores the new value, then destroys the earlier one
    return *entry.value;
}

/* The value's position names its entry; an entry of this object holds it only if
   the value's parent is this object. */
Value* ValueObject::ConvertMember(Value& value, ValueType kind) {
    if (value.type == kind) return &value;
    auto* entry = const_cast<MemberEntry*>(value.position.Entry());
    if (value.parent != this || !entry || entry->value.get() != &value) return nullptr;
    std::unique_ptr<Value> replacement = CreateValue(kind, this);
    if (!replacement) return nullptr;
    if (members.Parsed()) NoteChangeUnder(*this);
    replacement->position = ValuePosition::Member(entry);
    entry->value = std::move(replacement);
    return entry->value.get();
}

Handle ValueObject::MemberHandle(std::u16string_view key) {
    if (const MemberEntry* entry = Find(key)) return Handle(this, entry->value.get());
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

Document::~Document() { DropRoot(); }

/* A parsed root that its arena marks unchanged (Arena::AllocateRoot) holds nothing
   outside its arena, and its values' destructors release nothing: it is left to the
   arena, not destroyed value by value: a parse of nested arrays of small objects takes
   0.73 of the time so natively and 0.94 in the 32-bit build, one of wide objects 0.82
   and 0.88, one of records 0.89 and 0.95. */
void Document::DropRoot() {
    assert(!arena || !root || PlacedAsRoot(*root));
    if (arena && root && !Arena::Changed(root.get())) static_cast<void>(root.release());
    root.reset();
    target = nullptr;
}

/* The earlier root goes first, then the arena that held it. A parsed root is the one
   that its arena marks (reader.cpp). */
void Document::UseArena(std::unique_ptr<Arena> place, std::unique_ptr<Value> value) {
    DropRoot();
    SetRoot(std::move(value));
    arena = std::move(place);
}

Handle Document::Member(const char16_t* key) {
    if (!key) return EmptyHandle();
    if (!root) SetRoot(std::make_unique<ValueObject>(nullptr));
    return Handle::Member(key);
}

}  // namespace TarnJson
