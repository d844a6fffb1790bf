// TarnJson value model: the typed value tree, the document that owns it, and the
// handles through which callers look members up, read them and store texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "json/arena.h"
#include "json/error.h"
#include "json/members.h"
#include "json/packed_pointer.h"

namespace TarnJson {

using Text = std::u16string;

// Type tags. Their numbers are fixed, since callers store and compare them: arrays are 7,
// so 6 belongs to no class, and no value ever carries 0 or 6.
enum ValueType : int32_t {
    TypeNone = 0,  // asking for this kind yields no value at all
    TypeNull = 1,
    TypeObject = 2,
    TypeBool = 3,
    TypeString = 4,
    TypeLong = 5,
    TypeArray = 7,
};

class Value;
class ValueObject;
struct Reader;

// The text of a string value: units with their count and a NUL after them, in a
// parsed document's arena or in a heap block of its own, which holds its capacity in
// front of the units: a parsed text needs none, and a string is a field smaller so.
class ValueText {
public:
    ValueText() : units_(None) {}
    ValueText(const ValueText&) = delete;
    ValueText& operator=(const ValueText&) = delete;
    ~ValueText() { Release(); }

    const char16_t* c_str() const { return units_.Get(); }
    const char16_t* data() const { return units_.Get(); }
    size_t size() const { return size_ & ~OwnBlock; }
    bool empty() const { return size() == 0; }
    operator std::u16string_view() const { return {data(), size()}; }
    friend bool operator==(const ValueText& a, std::u16string_view b) { return std::u16string_view(a) == b; }
    friend bool operator!=(const ValueText& a, std::u16string_view b) { return !(a == b); }

    // A copy of `text` (which may lie in this one) on the heap. Throws std::bad_alloc
    // when the memory cannot be had (std::length_error past 2^31 - 1 units), with the
    // text as it was.
    void assign(std::u16string_view text);
    ValueText& operator=(std::u16string_view text) {
        assign(text);
        return *this;
    }
    // A copy of `text` in `arena`, which outlives this text. For a string's text only:
    // a later assign marks the document that holds the string as changed.
    void Keep(std::u16string_view text, Arena& arena);

private:
    static constexpr uint32_t OwnBlock = 0x80000000u;  // in size_: the units are in a block of our own
    using Capacity = uint32_t;                          // in front of the units of a block of our own

    void Release();
    Capacity OwnCapacity() const;
    // The units were placed in an arena by the parser (Keep).
    bool Parsed() const { return !(size_ & OwnBlock) && units_.Get() != None; }

    static constexpr char16_t None[1] = {};
    PackedPointer<const char16_t> units_;
    uint32_t size_ = 0;  // the units, with OwnBlock
};

// Designates one value inside a tree without owning anything. Valid only while its
// target lives: a conversion made through another copy, or the destruction of the
// document, leaves it dangling.
class Handle {
public:
    Handle() = default;
    Handle(Value* container, Value* value) : parent(container), target(value) {}
    Handle(const Handle&) = default;
    Handle& operator=(const Handle&) = default;
    virtual ~Handle() = default;

    Value* Parent() const { return parent; }
    Value* Target() const { return target; }

    // The member `key` of the designated object. Lookups change the document: a
    // missing key is silently added with a null value, and a designated value that is
    // not an object (a string, number, truth value, null or array held by an object
    // or array) is replaced by an empty object first, destroying it; this handle then
    // designates that object. Gives the empty handle when there is nothing to look in
    // (no target, a non-object without a parent, or a null key).
    Handle Member(const char16_t* key);

    // The target's text, or nullptr unless it is a string. Valid while the string lives
    // and is not changed; copy it to keep it.
    const char16_t* AsText() const;
    // The target's number, or 0 unless it is a number; no conversion between kinds.
    int32_t AsNumber() const;
    // Replaces the target in its container by a string holding a copy of `text`
    // (nullptr stores the empty text; the text may lie inside the target); a string
    // target is reused. Does nothing without a parent or a target.
    void SetText(const char16_t* text);

protected:
    Value* parent = nullptr;  // the array or object holding target; none for a root
    Value* target = nullptr;

private:
    Value* ReplaceInParent(ValueType kind);
};

// The handle that designates nothing.
inline Handle EmptyHandle() { return Handle(); }

// Where a value sits in its container, in one word: an array element's index, or an
// object member's entry; neither for a value without a container (Index 0, Entry none).
class ValuePosition {
public:
    ValuePosition() = default;
    static ValuePosition Element(int32_t index) {
        return ValuePosition(static_cast<uintptr_t>(static_cast<uint32_t>(index)) << 1 | ElementTag);
    }
    static ValuePosition Member(const MemberEntry* entry) { return ValuePosition(reinterpret_cast<uintptr_t>(entry)); }

    // The index of an element; 0 otherwise.
    int32_t Index() const { return word & ElementTag ? static_cast<int32_t>(static_cast<uint32_t>(word >> 1)) : 0; }
    // The entry of a member; none otherwise.
    const MemberEntry* Entry() const {
        return word & ElementTag ? nullptr : reinterpret_cast<const MemberEntry*>(word);
    }

private:
    // Entries are aligned, so an index is told apart by the low bit; a 32-bit word still
    // holds every index up to 2^31 - 1 above it.
    static constexpr uintptr_t ElementTag = 1;
    static_assert(alignof(MemberEntry) > 1);

    explicit ValuePosition(uintptr_t value) : word(value) {}

    uintptr_t word = 0;
};

// The abstract base of every value. A value is its own handle: target is itself.
class Value : public Handle {
public:
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() override = default;

    // Reads this value at the reader's offset (reader.cpp): 1 when read, else 0.
    virtual int Parse(Reader& reader) = 0;
    // Appends this value's JSON text to out (writer.cpp); always true.
    virtual bool Write(Text& out, int styled, int indent, int step) const = 0;

    ValueType Type() const { return type; }
    const ValuePosition& Position() const { return position; }

    // A lookup or SetText through a value's own handle part could destroy the value
    // while it runs; copy it into a Handle first. (Reached through a Handle& they work
    // on such a copy.)
    Handle Member(const char16_t* key) = delete;
    void SetText(const char16_t* text) = delete;

protected:
    Value(ValueType kind, Value* container) : Handle(container, this), type(kind) {}

private:
    friend class ValueArray;
    friend class ValueObject;

    // position before type: on 64-bit machines the four bytes after type then take the
    // first 32-bit field of a derived class (a number, a flag) instead of padding.
    ValuePosition position;
    const ValueType type;
};

class ValueNull : public Value {
public:
    explicit ValueNull(Value* container) : Value(TypeNull, container) {}
    int Parse(Reader& reader) override;
    bool Write(Text& out, int styled, int indent, int step) const override;
};

class ValueBool : public Value {
public:
    explicit ValueBool(Value* container) : Value(TypeBool, container) {}
    int Parse(Reader& reader) override;
    bool Write(Text& out, int styled, int indent, int step) const override;

    int32_t Flag() const { return flag; }
    void SetFlag(bool value) { flag = value ? 1 : 0; }

private:
    int32_t flag = 0;  // 1 or 0, nothing else
};

class ValueString : public Value {
public:
    explicit ValueString(Value* container) : Value(TypeString, container) {}
    int Parse(Reader& reader) override;
    bool Write(Text& out, int styled, int indent, int step) const override;

    ValueText text;
};

class ValueLong : public Value {
public:
    explicit ValueLong(Value* container) : Value(TypeLong, container) {}
    int Parse(Reader& reader) override;
    bool Write(Text& out, int styled, int indent, int step) const override;

    int32_t number = 0;
};

// Elements in the order appended. The storage grows by a fixed step of five slots.
class ValueArray : public Value {
public:
    static constexpr int32_t GrowthStep = 5;

    explicit ValueArray(Value* container) : Value(TypeArray, container) {}
    ~ValueArray() override;
    int Parse(Reader& reader) override;
    bool Write(Text& out, int styled, int indent, int step) const override;

    int32_t Count() const { return count; }
    int32_t Capacity() const { return capacity; }
    // Throws std::invalid_argument for an index outside 0 to Count() - 1.
    Value& At(int32_t index);
    const Value& At(int32_t index) const;
    // Takes ownership and gives the value the next index. Throws std::bad_alloc when
    // the storage cannot grow; the value is then destroyed, not stored.
    Value& Append(std::unique_ptr<Value> value);
    // Replaces the element that is this very value by a new value of `kind`,
    // destroying it. Gives the value now in that slot (the value itself when it has
    // that kind already), or nullptr when it is no element here or `kind` has no class.
    Value* ConvertElement(Value& value, ValueType kind);
    // True when an element is an array or an object.
    bool HasNested() const;

private:
    // Storage in the arena for `taken` elements, to be filled by the parser, of the
    // capacity that appending them would have left. Throws std::bad_alloc with nothing
    // changed.
    Value** StorageFor(int32_t taken, Arena& arena);

    int32_t count = 0;  // first: on 64-bit machines it takes the four bytes after the base's type
    Value** elements = nullptr;  // owned, in the arena or in a block of its own
    int32_t capacity = 0;
    // A type tag in a byte, beside inArena: the array then takes no more than its fields,
    // padded to a pointer (8 bytes less natively, 4 in the 32-bit build).
    class SmallKind {
    public:
        SmallKind(ValueType kind) : tag_(static_cast<uint8_t>(kind)) {}
        operator ValueType() const { return static_cast<ValueType>(tag_); }

    private:
        uint8_t tag_;
    };

    // Elements lie in the document's arena (a parsed empty array too), not in a block of
    // their own.
    bool inArena = false;
    // TypeNull, TypeBool or TypeLong when every element is a value of that kind that
    // the parser placed in the arena; TypeNone otherwise.
    SmallKind placedKind = TypeNone;
};

// Members in ascending key order, comparing keys unit by unit as unsigned 16-bit
// numbers (ordinal, case-sensitive). A key counts only up to its first NUL unit.
class ValueObject : public Value {
public:
    // The entries the parser reads into it come from `arena` (a parsed document's);
    // members inserted come from the heap.
    explicit ValueObject(Value* container, Arena* arena = nullptr) : Value(TypeObject, container), members(arena) {}
    ~ValueObject() override;
    int Parse(Reader& reader) override;
    bool Write(Text& out, int styled, int indent, int step) const override;

    const Members& Entries() const { return members; }
    const MemberEntry* Find(std::u16string_view key) const;
    // Stores value under key. An earlier value under that key is destroyed; the entry
    // keeps its place.
    Value& SetMember(std::u16string_view key, std::unique_ptr<Value> value);
    // Like ValueArray::ConvertElement, for the member that holds this very value.
    Value* ConvertMember(Value& value, ValueType kind);
    // The handle to the member `key`, which is added with a null value when missing.
    Handle MemberHandle(std::u16string_view key);

private:
    Members members;
};

// A new value of the class for `type`, with position 0, or nullptr for a tag without
// a class (0, 6, or anything outside 1 to 7).
std::unique_ptr<Value> CreateValue(ValueType type, Value* container);

// One whole JSON text: owns its root value (target), none while empty.
class Document : public Handle {
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document() override;

    // Reads a NUL-terminated text (nullptr reads as the empty text) and gives 1 when a
    // root value was read, 0 when none was; on 0, error says why and where. An earlier
    // root is replaced once the text has been read, so the text may lie inside it. The
    // text is not kept. A text of 2^31 units or more throws std::length_error and leaves
    // the document as it was.
    int Parse(const char16_t* text);
    // The document in the compact layout; the empty text when there is no root.
    Text ToText() const;
    // The root object's member `key`. A missing key is silently added with a null
    // value, and an empty document first gets an empty object as its root. A root that
    // is not an object is left alone and gives the empty handle.
    Handle Member(const char16_t* key);

    Error error;

private:
    void SetRoot(std::unique_ptr<Value> value);
    // Destroys the root, or lets it go with its arena when nothing can have changed it.
    void DropRoot();
    // The parsed root and the arena that holds it, in place of the earlier ones.
    void UseArena(std::unique_ptr<Arena> place, std::unique_ptr<Value> value);

    std::unique_ptr<Arena> arena;  // the parsed values' memory; outlives them
    std::unique_ptr<Value> root;   // always the same value as target
    // The length of the text the root was read from: what ToText reserves at once, the
    // compact text of an unchanged document being about as long, instead of doubling
    // its way there.
    size_t parsedUnits = 0;
};

}  // namespace TarnJson
