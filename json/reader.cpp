#include "json/reader.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "json/arena_values.h"
#include "json/portable.h"
#include "json/simd.h"

namespace TarnJson {

namespace {

bool IsBlank(char16_t unit) {
    return unit == u' ' || unit == u'\n' || unit == u'\r' || unit == u'\t';
}

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// One more array or object level for as long as its Parse runs.
class NestingLevel {
public:
    explicit NestingLevel(Reader& reader) : reader_(reader) { ++reader_.depth; }
    ~NestingLevel() {
        assert(reader_.depth > 0);
        --reader_.depth;
    }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

    bool TooDeep() const { return reader_.depth > MaxNestingDepth; }

private:
    Reader& reader_;
};

/* The first unit from p on that is no blank (tab, line feed, carriage return, space).
   Most places have none, so that is looked at inline and the stepping done out of line.
   Unit by unit: eight at a time with SSE2, the timeline (indented lines) parsed 9 %
   slower natively, as the branches of this loop, well predicted, let the processor run
   ahead of it, where the lanes' test is a chain of steps that the next unit waits on. */
const char16_t* SkipBlanksFrom(const char16_t* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

TARNJSON_ALWAYS_INLINE const char16_t* SkipBlanks(const char16_t* p) { return *p <= u' ' ? SkipBlanksFrom(p) : p; }

/* Does the text at p spell `word`? Unit by unit, so that the NUL at the end of the
   text, which no word holds, ends any match before the end is passed. The length is the
   literal's: a view of it was measured at every call (GCC does not fold the length of
   a char16_t literal), 5 % of the instructions and 2-3 % of the time of the nested
   arrays' parse. */
template <size_t Size>
TARNJSON_ALWAYS_INLINE bool Matches(const char16_t* p, const char16_t (&word)[Size]) {
    for (size_t i = 0; i + 1 < Size; ++i)
        if (p[i] != word[i]) return false;
    return true;
}

/* The inline readers below take the place read as `p`, a local of the array or object
   loop they are inlined into, and move it past what they read; where they fail, p is
   where reading stopped, which the loop leaves in the reader. */

enum class Opening { Failed, Empty, HasItems };

/* Steps over a container's opener and the blanks after it. Failed when no opener stands
   here (recorded as `notHere`) or it opens one level too many; Empty when the closer
   follows at once (and is stepped over). */
TARNJSON_ALWAYS_INLINE Opening OpenContainer(Reader& reader, const char16_t*& p, const NestingLevel& level,
                                             char16_t opener, char16_t closer, ErrorCode notHere) {
    p = SkipBlanks(p);
    if (*p != opener) {
        reader.FailAt(p, notHere);
        return Opening::Failed;
    }
    if (level.TooDeep()) {
        reader.FailAt(p, ErrorNestingTooDeep);
        return Opening::Failed;
    }
    p = SkipBlanks(p + 1);
    if (*p != closer) return Opening::HasItems;
    ++p;
    return Opening::Empty;
}

enum class AfterItem { Comma, Closed, Failed };

// Steps over the comma or the closer after an element or member; anything else is
// recorded as ErrorExpectedSeparator.
TARNJSON_ALWAYS_INLINE AfterItem ReadAfterItem(Reader& reader, const char16_t*& p, char16_t closer) {
    p = SkipBlanks(p);
    const char16_t next = *p;
    if (next != u',' && next != closer) {
        reader.FailAt(p, ErrorExpectedSeparator);
        return AfterItem::Failed;
    }
    ++p;
    return next == closer ? AfterItem::Closed : AfterItem::Comma;
}

// Room for this many pending elements or members from the start: a small document
// then takes one block for each stack instead of growing it from 1 block by block.
constexpr size_t FirstPending = 32;

/* The elements of one array while it is read, on top of the reader's pending stack. If
   the array does not take them (it failed, or memory ran out), they are destroyed here
   in index order, as the array would have destroyed them. */
class PendingElements {
public:
    explicit PendingElements(std::vector<Value*>& stack) : stack_(stack), base_(stack.size()) {
        if (stack_.capacity() == 0) stack_.reserve(FirstPending);
    }
    PendingElements(const PendingElements&) = delete;
    PendingElements& operator=(const PendingElements&) = delete;
    ~PendingElements() {
        assert(stack_.size() >= base_);  // the arrays inside took only their own
        for (size_t i = base_; i < stack_.size(); ++i) delete stack_[i];
        stack_.resize(base_);
    }

    int32_t Count() const { return static_cast<int32_t>(stack_.size() - base_); }
    void Push(std::unique_ptr<Value> element) {
        stack_.push_back(element.get());
        element.release();
    }
    // Into the array's storage, which owns them now.
    void MoveTo(Value** storage) {
        std::copy(stack_.begin() + static_cast<std::ptrdiff_t>(base_), stack_.end(), storage);
        stack_.resize(base_);
    }

private:
    std::vector<Value*>& stack_;
    const size_t base_;
};

/* The members of one object while it is read, on top of the reader's pending stack:
   entries in the arena, outside the object, until it adopts them all when it closes. If it
   does not (it failed, or memory ran out), their values are destroyed here in the
   order read and the entries discarded. */
class PendingMembers {
public:
    PendingMembers(std::vector<MemberEntry*>& stack, Members& members, KeyOrders& orders)
        : stack_(stack), base_(stack.size()), members_(members), orders_(orders) {
        if (stack_.capacity() == 0) stack_.reserve(FirstPending);
    }
    PendingMembers(const PendingMembers&) = delete;
    PendingMembers& operator=(const PendingMembers&) = delete;
    ~PendingMembers() {
        assert(stack_.size() >= base_);
        for (size_t i = base_; i < stack_.size(); ++i) {
            if (!stack_[i]) continue;  // its entry could not be had
            stack_[i]->value.reset();
            members_.Discard(stack_[i]);
        }
        stack_.resize(base_);
    }

    // The entry that holds value now; throws std::bad_alloc with the value destroyed.
    MemberEntry& Add(std::u16string_view key, std::unique_ptr<Value> value) {
        stack_.push_back(nullptr);
        MemberEntry* entry = members_.Make(key);
        stack_.back() = entry;
        entry->value = std::move(value);
        return *entry;
    }
    // The object takes them.
    void Adopt() {
        members_.Adopt(stack_.data() + base_, stack_.size() - base_, &orders_);
        stack_.resize(base_);
    }

private:
    std::vector<MemberEntry*>& stack_;
    const size_t base_;
    Members& members_;
    KeyOrders& orders_;
};

#if defined(__SSE2__) && !defined(TARNJSON_PLAIN)

// The lanes that stop a scan of plain string units: quote, backslash and NUL.
TARNJSON_ALWAYS_INLINE unsigned StopLanes(Sse2::Units units) {
    using namespace Sse2;
    return Mask(Either(Either(Equal(units, u'"'), Equal(units, u'\\')), Equal(units, u'\0')));
}

/* The first quote, backslash or NUL from p on, eight units a step. The text's length
   is not known, so no load may reach into a page that holds none of its units, though
   one may read past its NUL: the first eight units are loaded as they stand unless they
   cross into the next page, and from there on whole aligned blocks, which never do.
   Most strings end within the first load.
   The reader scans so only where a string begins. An index of the structure of whole
   blocks of 32 units, made ahead of the reading (quotes, brackets, colons, commas and
   where other values start, the units inside strings masked off), took 28 % of the
   timeline's parse and 22 % of the catalogue's natively by itself, and 12 % in the
   32-bit build, while the scans of strings and blanks that it could replace take about
   27 % and 8 % of the reader's instructions on them: it would not pay. */
TARNJSON_READS_WHOLE_BLOCKS const char16_t* SkipPlainUnits(const char16_t* p) {
    constexpr uintptr_t BlockBytes = sizeof(Sse2::Units);
    constexpr uintptr_t PageBytes = 4096;  // the smallest page of the x86 machines
    const auto address = reinterpret_cast<uintptr_t>(p);
    assert(address % sizeof(char16_t) == 0);
    unsigned stops;
    const char16_t* block;
    if ((address & (PageBytes - 1)) <= PageBytes - BlockBytes) {
        stops = StopLanes(Sse2::Load(p));
        if (stops != 0) return p + Sse2::FirstLane(stops);
        block = reinterpret_cast<const char16_t*>((address + BlockBytes) & ~(BlockBytes - 1));
    } else {
        block = reinterpret_cast<const char16_t*>(address & ~(BlockBytes - 1));
        const uintptr_t before = address & (BlockBytes - 1);  // two mask bits per unit before p
        stops = StopLanes(Sse2::LoadAligned(block)) >> before << before;
        if (stops != 0) return block + Sse2::FirstLane(stops);
        block += Sse2::Lanes;
    }
    for (;; block += Sse2::Lanes) {
        stops = StopLanes(Sse2::LoadAligned(block));
        if (stops != 0) return block + Sse2::FirstLane(stops);
    }
}

#else

// What stops a scan of plain string units, by a unit's low byte: quote, backslash and
// NUL, and the units above 255 that share their low byte, which the scan then lets pass.
struct StringStops {
    constexpr StringStops() : byLowByte() {
        byLowByte[u'"'] = byLowByte[u'\\'] = byLowByte[0] = 1;
    }
    unsigned char byLowByte[256];
};
constexpr StringStops Stops;

/* The first quote, backslash or NUL from p on. One table look per unit, whose branch
   is taken at a stop only (and at one unit in 256 above U+00FF): a test of the unit's
   range first would be mispredicted at every space, digit or capital between small
   letters. */
const char16_t* SkipPlainUnits(const char16_t* p) {
    for (;; ++p) {
        const char16_t unit = *p;
        if (Stops.byLowByte[unit & 0xFF] == 0) continue;
        if (unit == u'"' || unit == u'\\' || unit == u'\0') return p;
    }
}

#endif

// The units before the NUL, from `from` on, before which all is text (after a parse
// that read a root, usually none are left). Throws std::length_error past 2^31 - 1 units.
size_t LengthFrom(const char16_t* text, const char16_t* from) {
    const char16_t* p = from;
    while (*p) ++p;
    const auto length = static_cast<size_t>(p - text);
    if (length > static_cast<size_t>(Reader::MaxOffset)) Reader::TooLong();
    return length;
}

/* A new value of class T in the arena; an object takes its member entries from there
   too, and a string its text when it reads it. */
template <class T>
TARNJSON_ALWAYS_INLINE std::unique_ptr<T> Make(Value* container, Arena& arena) {
    if constexpr (std::is_constructible_v<T, Value*, Arena*>)
        return std::unique_ptr<T>(new (arena) InArena<T>(container, &arena));
    else
        return std::unique_ptr<T>(new (arena) InArena<T>(container));
}

// A new root of class T in the arena, behind its document's mark of changes.
template <class T>
std::unique_ptr<Value> MakeRootOf(Arena& arena) {
    if constexpr (std::is_constructible_v<T, Value*, Arena*>)
        return std::unique_ptr<T>(new (arena, AsRoot()) InArena<T>(nullptr, &arena));
    else
        return std::unique_ptr<T>(new (arena, AsRoot()) InArena<T>(nullptr));
}

// CreateValue for a root attempt: every kind tried has a class that the arena holds.
std::unique_ptr<Value> MakeRoot(ValueType type, Arena& arena) {
    switch (type) {
    case TypeObject: return MakeRootOf<ValueObject>(arena);
    case TypeBool: return MakeRootOf<ValueBool>(arena);
    case TypeString: return MakeRootOf<ValueString>(arena);
    case TypeLong: return MakeRootOf<ValueLong>(arena);
    default: assert(type == TypeArray); return MakeRootOf<ValueArray>(arena);
    }
}

/* Whether the attempt at a root of `kind` would fail at once, recording what its Parse
   would record: true, false and numbers start at the first unit, strings and arrays
   after blanks. Such an attempt is not made; the object attempt always is. */
bool FailsAtOnce(ValueType kind, Reader& reader) {
    const char16_t unit = *reader.at;
    switch (kind) {
    case TypeBool: return unit != u't' && unit != u'f';
    case TypeLong: return unit != u'-' && !IsDigit(unit);
    case TypeString:
    case TypeArray:
        reader.at = SkipBlanks(reader.at);
        if (*reader.at == (kind == TypeString ? u'"' : u'[')) return false;
        reader.Fail(kind == TypeString ? ErrorExpectedString : ErrorExpectedArray);
        return true;
    default: return false;
    }
}

}  // namespace

// ---- Reader

void Reader::TooLong() { throw std::length_error("TarnJson: text longer than 2^31 - 1 units"); }

void Reader::FailAt(const char16_t* p, ErrorCode code) {
    const int32_t index = IndexOf(p);
    assert(!error.Recorded() && index >= 0);  // the first failure is the one kept
    int32_t line = 1;
    int32_t column = 1;
    for (int32_t i = 0; i < index; ++i) {
        if (text[i] == u'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    error.code = code;
    error.line = line;
    error.column = column;
}

// ---- reading operations

namespace {

// The value of each hexadecimal digit, by its unit; -1 for the other units below 128.
struct HexDigits {
    constexpr HexDigits() : value() {
        for (int unit = 0; unit < 128; ++unit)
            value[unit] = static_cast<signed char>(unit >= '0' && unit <= '9'   ? unit - '0'
                                                   : unit >= 'a' && unit <= 'f' ? unit - 'a' + 10
                                                   : unit >= 'A' && unit <= 'F' ? unit - 'A' + 10
                                                                                : -1);
    }
    signed char value[128];
};
constexpr HexDigits Hex;

// The value of the hexadecimal digit `unit`, or -1.
TARNJSON_ALWAYS_INLINE int32_t HexDigit(char16_t unit) { return unit < 128 ? Hex.value[unit] : -1; }

/* Up to four hexadecimal digits from p: 0 when one is not a digit; at the end of the
   text, the value of the digits read so far. */
char16_t ReadHex4(const char16_t* p) {
    unsigned value = 0;
    for (int i = 0; i < 4 && p[i] != u'\0'; ++i) {
        const int32_t digit = HexDigit(p[i]);
        if (digit < 0) return 0;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<char16_t>(value);
}

// The unit that the escape letter at p stands for; 0 when it is invalid (the end of
// the text included).
char16_t ReadEscape(const char16_t* letter) {
    switch (*letter) {
    case u'"': return u'"';
    case u'/': return u'/';
    case u'\\': return u'\\';
    case u'b': return u'\b';
    case u'f': return u'\f';
    case u'n': return u'\n';
    case u'r': return u'\r';
    case u't': return u'\t';
    case u'u': return ReadHex4(letter + 1);
    default: return 0;
    }
}

/* The value of the four hexadecimal digits at p, or -1 when one of them is none (the
   end of the text included, which it does not read past). By a table: a test of
   whether each digit is a letter was mispredicted in nearly every \u escape of another
   script's unit; the timeline (its Japanese all in such escapes) parses about 9 %
   faster so natively and 5 % in the 32-bit build. */
TARNJSON_ALWAYS_INLINE int32_t FourHexDigits(const char16_t* p) {
    int32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t digit = HexDigit(p[i]);
        if (digit < 0) return -1;
        value = value << 4 | digit;
    }
    return value;
}

/* The rest of a string from the first unit `p` after `first` that is no plain unit: a
   backslash, or the end of the text. One with an escape is decoded into `decoded`, a
   buffer that only grows (its units past the string are left over from earlier ones),
   written through a pointer: strings of escapes one after another (\/ in addresses,
   \uXXXX for every unit of other scripts) go unit by unit, and appending to a string
   took about half their time. A \u escape with four digits is read inline, any other
   by ReadEscape. A \u escape that the end of the text cuts short makes an unterminated
   string when the digits it has are not all 0, and a bad escape when they are (or when
   it has none). Gives the unit after the closing quote, or nullptr with the error
   recorded. */
const char16_t* ReadStringRest(Reader& reader, std::u16string_view& units, Text& decoded, const char16_t* first,
                               const char16_t* p) {
    size_t size = 0;
    // Room for `more` units after the `size` decoded.
    const auto room = [&decoded, &size](size_t more) {
        if (decoded.size() - size < more) decoded.resize(size + more);  // which grows the capacity by doubling
        return &decoded[size];
    };
    if (*p == u'\\') {
        const auto plain = static_cast<size_t>(p - first);
        std::copy(first, p, room(plain + 1));
        size = plain;
        for (;;) {
            const char16_t* const letter = p + 1;
            const int32_t hex = *letter == u'u' ? FourHexDigits(letter + 1) : -1;
            char16_t unit;
            if (hex > 0) {
                unit = static_cast<char16_t>(hex);
                p = letter + 5;
            } else {
                unit = ReadEscape(letter);
                if (unit == 0) {
                    reader.FailAt(letter, ErrorInvalidEscape);
                    return nullptr;
                }
                p = letter + 1;
                if (*letter == u'u')
                    for (int digit = 0; digit < 4 && *p != u'\0'; ++digit) ++p;  // the end may cut it short
            }
            *room(1) = unit;
            ++size;
            if (*p == u'\\') continue;
            const char16_t* const start = p;
            p = SkipPlainUnits(start);
            const auto run = static_cast<size_t>(p - start);
            std::copy(start, p, room(run));
            size += run;
            if (*p != u'\\') break;
        }
    }
    if (*p == u'\0') {
        reader.FailAt(p, ErrorUnterminatedString);
        return nullptr;
    }
    units = std::u16string_view(decoded.data(), size);
    return p + 1;
}

/* Reads a quoted string (after blanks) without a copy: units views the string inside the
   text when it holds no escape, else inside `decoded`, which then holds the string.
   A string without an escape, the usual kind, is scanned once up to its closing quote
   and not copied, and only the rest of one with an escape (or without its closing
   quote) is read out of line. On failure p stays after the opening quote. */
TARNJSON_ALWAYS_INLINE int ReadQuoted(Reader& reader, const char16_t*& p, std::u16string_view& units, Text& decoded) {
    p = SkipBlanks(p);
    if (*p != u'"') {
        reader.FailAt(p, ErrorExpectedString);
        return 0;
    }
    const char16_t* const first = ++p;
    const char16_t* const stop = SkipPlainUnits(first);
    if (*stop == u'"') {
        units = std::u16string_view(first, static_cast<size_t>(stop - first));
        p = stop + 1;
        return 1;
    }
    const char16_t* const after = ReadStringRest(reader, units, decoded, first, stop);
    if (!after) return 0;
    p = after;
    return 1;
}

/* An optional minus sign and decimal digits at p, modulo 2^32: 1, or 0 without a
   recorded error when there is no digit (p then stays after the minus sign), and
   ErrorIncompleteNumber for a final minus sign. */
TARNJSON_ALWAYS_INLINE int ReadDigits(Reader& reader, const char16_t*& p, int32_t& result) {
    result = 0;
    // The sign by a branch. Stepped over without one (adding the test's result), the
    // rows of big integers, of random signs, parsed 9 % faster in the 32-bit build, but
    // natively the arrays of integers, whose signs come in long runs, 15-20 % slower.
    const bool negative = *p == u'-';
    if (negative) {
        ++p;
        if (*p == u'\0') {
            reader.FailAt(p, ErrorIncompleteNumber);
            return 0;
        }
    }
    // Unsigned arithmetic wraps modulo 2^32 by definition; there is no overflow test.
    // The NUL after the text is no digit, so the end needs no test of its own.
    uint32_t value = 0;
    const char16_t* q = p;
    // Two digits a step where there are two: half the multiplications in the chain
    // that each digit waits on. A digit is no NUL, so the unit after it is text.
    for (;;) {
        const uint32_t high = static_cast<uint32_t>(q[0]) - u'0';
        if (high > 9) break;
        const uint32_t low = static_cast<uint32_t>(q[1]) - u'0';
        if (low > 9) {
            value = value * 10u + high;
            ++q;
            break;
        }
        value = value * 100u + high * 10u + low;
        q += 2;
    }
    if (q == p) return 0;
    p = q;
    if (negative) value = 0u - value;
    result = static_cast<int32_t>(value);
    return 1;
}

// ---- Parse of each value class

// The bodies of the scalar classes' Parse, inlined where an item is read (ReadAs).
TARNJSON_ALWAYS_INLINE int ReadNull(const char16_t*& p) {
    if (!Matches(p, u"null")) return 0;
    p += 4;
    return 1;
}

TARNJSON_ALWAYS_INLINE int ReadTruth(const char16_t*& p, ValueBool& value) {
    if (Matches(p, u"true")) {
        p += 4;
        value.SetFlag(true);
        return 1;
    }
    if (Matches(p, u"false")) {
        p += 5;
        value.SetFlag(false);
        return 1;
    }
    return 0;
}

TARNJSON_ALWAYS_INLINE int ReadText(Reader& reader, const char16_t*& p, ValueString& value) {
    std::u16string_view units;
    if (!ReadQuoted(reader, p, units, reader.decoded)) return 0;
    value.text.Keep(units, reader.arena);
    return 1;
}

/* T::Parse without the virtual slot, from p; the scalar kinds' inline. An array or
   object reads from the reader's place, so p goes there and back. */
template <class T>
int ParseAs(T& value, Reader& reader, const char16_t*& p) {
    reader.at = p;
    const int read = value.T::Parse(reader);
    p = reader.at;
    return read;
}
TARNJSON_ALWAYS_INLINE int ParseAs(ValueNull&, Reader&, const char16_t*& p) { return ReadNull(p); }
TARNJSON_ALWAYS_INLINE int ParseAs(ValueBool& value, Reader&, const char16_t*& p) { return ReadTruth(p, value); }
TARNJSON_ALWAYS_INLINE int ParseAs(ValueString& value, Reader& reader, const char16_t*& p) {
    return ReadText(reader, p, value);
}
TARNJSON_ALWAYS_INLINE int ParseAs(ValueLong& value, Reader& reader, const char16_t*& p) {
    return ReadDigits(reader, p, value.number);
}

/* A new value of class T read from p. Its class is known here, so its Parse is called
   directly (ParseAs), instead of through the virtual slot. On failure nullptr, with an
   error recorded: the value's own, or ErrorExpectedValue where its Parse failed without
   saying why (a word that does not match). */
template <class T>
TARNJSON_ALWAYS_INLINE std::unique_ptr<Value> ReadAs(Reader& reader, const char16_t*& p, Value* container) {
    std::unique_ptr<T> item = Make<T>(container, reader.arena);
    if (ParseAs(*item, reader, p)) return item;
    item.reset();
    if (!reader.error.Recorded()) reader.FailAt(p, ErrorExpectedValue);
    return nullptr;
}

/* Makes the element or member value that starts at the next unit (after blanks) and
   reads it; nullptr with ErrorExpectedValue where no value starts. Inlined into the
   array and object loops, whose place it moves. */
TARNJSON_ALWAYS_INLINE std::unique_ptr<Value> ReadItem(Reader& reader, const char16_t*& p, Value* container) {
    p = SkipBlanks(p);
    switch (*p) {
    case u'"': return ReadAs<ValueString>(reader, p, container);
    case u'-': case u'0': case u'1': case u'2': case u'3': case u'4':
    case u'5': case u'6': case u'7': case u'8': case u'9': return ReadAs<ValueLong>(reader, p, container);
    case u'[': return ReadAs<ValueArray>(reader, p, container);
    case u't': case u'f': return ReadAs<ValueBool>(reader, p, container);
    case u'n': return ReadAs<ValueNull>(reader, p, container);
    case u'{': return ReadAs<ValueObject>(reader, p, container);
    default:
        reader.FailAt(p, ErrorExpectedValue);
        return nullptr;
    }
}

// Leaves the reader where a failed read stopped.
int StopAt(Reader& reader, const char16_t* p) {
    reader.at = p;
    return 0;
}

}  // namespace

/* A scalar read by itself (a root attempt) reads from the reader's place, as a
   container's loop reads it from its own. */
int ValueNull::Parse(Reader& reader) { return ParseAs(*this, reader, reader.at); }

int ValueBool::Parse(Reader& reader) { return ParseAs(*this, reader, reader.at); }

int ValueString::Parse(Reader& reader) { return ParseAs(*this, reader, reader.at); }

int ValueLong::Parse(Reader& reader) { return ParseAs(*this, reader, reader.at); }

int ValueArray::Parse(Reader& reader) {
    const NestingLevel level(reader);
    const char16_t* p = reader.at;
    const Opening opening = OpenContainer(reader, p, level, u'[', u']', ErrorExpectedArray);
    if (opening != Opening::HasItems) {
        inArena = opening == Opening::Empty;  // parsed: an append is a change to the document
        reader.at = p;
        return opening == Opening::Empty ? 1 : 0;
    }
    PendingElements read(reader.pending);
    // The kind of every element so far, while it is a kind that holds nothing.
    ValueType placed = TypeNone;
    for (;;) {
        std::unique_ptr<Value> element = ReadItem(reader, p, this);
        if (!element) return StopAt(reader, p);
        if (read.Count() == 0) placed = HoldsNothing(element->type) ? element->type : TypeNone;
        else if (element->type != placed) placed = TypeNone;
        if (read.Count() == std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
        element->position = ValuePosition::Element(read.Count());
        read.Push(std::move(element));
        const AfterItem after = ReadAfterItem(reader, p, u']');
        if (after == AfterItem::Failed) return StopAt(reader, p);
        if (after == AfterItem::Closed) break;
    }
    const int32_t taken = read.Count();
    read.MoveTo(StorageFor(taken, reader.arena));
    count = taken;
    placedKind = placed;
    reader.at = p;
    return 1;
}

int ValueObject::Parse(Reader& reader) {
    const NestingLevel level(reader);
    const char16_t* p = reader.at;
    const Opening opening = OpenContainer(reader, p, level, u'{', u'}', ErrorExpectedObject);
    if (opening != Opening::HasItems) {
        reader.at = p;
        return opening == Opening::Empty ? 1 : 0;
    }
    Text decodedKey;  // a key with escapes; the value read next may use the reader's
    PendingMembers read(reader.pendingMembers, members, reader.keyOrders);
    for (;;) {
        std::u16string_view key;
        if (!ReadQuoted(reader, p, key, decodedKey)) return StopAt(reader, p);
        p = SkipBlanks(p);
        if (*p != u':') {
            reader.FailAt(p, ErrorExpectedColon);
            return StopAt(reader, p);
        }
        ++p;
        std::unique_ptr<Value> value = ReadItem(reader, p, this);
        if (!value) return StopAt(reader, p);
        MemberEntry& entry = read.Add(key, std::move(value));
        entry.value->position = ValuePosition::Member(&entry);
        const AfterItem after = ReadAfterItem(reader, p, u'}');
        if (after == AfterItem::Failed) return StopAt(reader, p);
        if (after == AfterItem::Closed) break;
    }
    read.Adopt();
    reader.at = p;
    return 1;
}

// ---- Document

/* Tries the root kinds in a fixed order, each from the first unit. A failed attempt
   leaves its error in the document, so the last (object) attempt's error is the one
   reported, except that a text nested too deep stops at once with that error: it would
   otherwise hide behind "expected an object". The text is not copied and may lie inside
   the earlier root, so that root goes only once the attempts are over; an exception
   from an attempt leaves the document as it was. The readers find the end of the
   text as they come to it; whatever none of them reached is measured at the end, so
   that a text too long throws std::length_error before anything changes, whether a
   root was read or not. */
int Document::Parse(const char16_t* text) {
    if (!text) text = u"";
    static constexpr ValueType Attempts[] = {TypeBool, TypeLong, TypeString, TypeArray, TypeObject};
    auto place = std::make_unique<Arena>();
    Error failure;
    const char16_t* reached = text;  // every unit before it is text
    for (const ValueType kind : Attempts) {
        Reader reader(text, *place);
        if (FailsAtOnce(kind, reader)) {
            reached = std::max(reached, reader.at);
            failure = reader.error;
            continue;
        }
        std::unique_ptr<Value> attempt = MakeRoot(kind, *place);
        const int read = attempt->Parse(reader);
        // Only a word or a number fails without saying why; every level was left.
        assert(read || reader.error.Recorded() || kind == TypeBool || kind == TypeLong);
        assert(reader.depth == 0 && reader.pending.empty() && reader.pendingMembers.empty());
        reached = std::max(reached, reader.at);
        if (read) {
            const size_t length = LengthFrom(text, reached);
            error = failure;
            UseArena(std::move(place), std::move(attempt));
            parsedUnits = length;
            return 1;
        }
        failure = reader.error;
        if (failure.code == ErrorNestingTooDeep) break;
    }
    LengthFrom(text, reached);
    error = failure;
    UseArena(nullptr, nullptr);
    parsedUnits = 0;
    return 0;
}

}  // namespace TarnJson
