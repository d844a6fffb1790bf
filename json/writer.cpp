#include "json/writer.h"

#include "json/fetch_ahead.h"
#include "json/portable.h"
#include "json/simd.h"

namespace TarnJson {

namespace {

constexpr std::u16string_view LineBreak = u"\r\n";

// Units copied as they are: printable ASCII but quote, slash and backslash, and
// everything from U+0100 up. A table keeps the scan of a unit branch-light.
struct PlainUnits {
    constexpr PlainUnits() : below256() {
        for (int unit = 0x20; unit < 0x7F; ++unit) below256[unit] = unit != '"' && unit != '\\' && unit != '/';
    }
    bool below256[256];
};
constexpr PlainUnits Plain;

/* Without a branch on the unit's range: text that mixes scripts would mispredict it at
   every change between ASCII and the units above (compilers turn `unit >= 0x100 || ...`
   into that branch). */
bool IsPlain(char16_t unit) {
    const unsigned fromU0100 = (unit + 0xFF00u) >> 16;  // 1 from U+0100 up, else 0
    return (fromU0100 | static_cast<unsigned>(Plain.below256[unit & 0xFF])) != 0;
}

#if defined(__SSE2__) && !defined(TARNJSON_PLAIN)

// The lanes that need an escape: below U+0100 and either no printable ASCII or one of
// the three.
Sse2::Units Escaped(Sse2::Units units) {
    using namespace Sse2;
    const Units notPrintable = Without(Below(units, 0x100), Within(units, 0x20, 0x7F));
    return Either(Either(notPrintable, Equal(units, u'"')), Either(Equal(units, u'\\'), Equal(units, u'/')));
}

/* The end of the plain units from `from` on, where eight or more are left: eight at a
   time, the last eight of the text overlapping the ones before them. Long runs of
   ASCII or of units above U+00FF go by eight times as fast as by the table (writing
   the timeline and the messages takes 15 % fewer instructions); a short text is left
   to the table, where the setting up would cost more than it saves. */
size_t PlainEndByLanes(std::u16string_view text, size_t from) {
    using namespace Sse2;
    const size_t size = text.size();
    for (size_t i = from;; i += Lanes) {
        if (i + Lanes > size) i = size - Lanes;
        if (const unsigned mask = Mask(Escaped(Load(text.data() + i)))) return i + static_cast<size_t>(FirstLane(mask));
        if (i + Lanes == size) return size;
    }
}

#endif

// The end of the plain units from `from` on.
TARNJSON_ALWAYS_INLINE size_t PlainEnd(std::u16string_view text, size_t from) {
#if defined(__SSE2__) && !defined(TARNJSON_PLAIN)
    if (text.size() - from >= Sse2::Lanes) return PlainEndByLanes(text, from);
#endif
    while (from < text.size() && IsPlain(text[from])) ++from;
    return from;
}

// Appends a literal without measuring it at run time.
template <size_t Size>
void AppendLiteral(Text& out, const char16_t (&literal)[Size]) {
    out.append(literal, Size - 1);
}

void WriteEscaped(Text& out, char16_t unit) {
    switch (unit) {
    case u'"': AppendLiteral(out, u"\\\""); return;
    case u'\\': AppendLiteral(out, u"\\\\"); return;
    case u'/': AppendLiteral(out, u"\\/"); return;
    case u'\b': AppendLiteral(out, u"\\b"); return;
    case u'\f': AppendLiteral(out, u"\\f"); return;
    case u'\n': AppendLiteral(out, u"\\n"); return;
    case u'\r': AppendLiteral(out, u"\\r"); return;
    case u'\t': AppendLiteral(out, u"\\t"); return;
    default: break;
    }
    static constexpr char16_t Hex[] = u"0123456789abcdef";
    const char16_t escape[] = {u'\\', u'u', Hex[(unit >> 12) & 0xF], Hex[(unit >> 8) & 0xF],
                               Hex[(unit >> 4) & 0xF], Hex[unit & 0xF]};
    out.append(escape, 6);
}

}  // namespace

/* Most texts need no escape: they go in with one copy after the opening quote. */
void WriteQuoted(Text& out, std::u16string_view text) {
    size_t plain = PlainEnd(text, 0);
    out.push_back(u'"');
    out.append(text.data(), plain);
    for (size_t i = plain; i < text.size() && text[i] != u'\0';) {
        WriteEscaped(out, text[i++]);
        plain = PlainEnd(text, i);
        out.append(text.data() + i, plain - i);
        i = plain;
    }
    out.push_back(u'"');
}

void WriteIndent(Text& out, int count) {
    if (count > 0) out.append(static_cast<size_t>(count), u' ');
}

bool ValueNull::Write(Text& out, int, int, int) const {
    AppendLiteral(out, u"null");
    return true;
}

bool ValueBool::Write(Text& out, int, int, int) const {
    if (flag == 1) AppendLiteral(out, u"true");
    else AppendLiteral(out, u"false");
    return true;
}

bool ValueString::Write(Text& out, int, int, int) const {
    WriteQuoted(out, text);
    return true;
}

/* Two digits at a time from a table, straight into units, from the last one back. */
bool ValueLong::Write(Text& out, int, int, int) const {
    static constexpr char Pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char16_t units[11];  // "-2147483648"
    char16_t* const end = units + sizeof units / sizeof units[0];
    char16_t* p = end;
    uint32_t rest = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    while (rest >= 100) {
        const char* pair = Pairs + 2 * (rest % 100);
        rest /= 100;
        *--p = static_cast<char16_t>(pair[1]);
        *--p = static_cast<char16_t>(pair[0]);
    }
    if (rest >= 10) {
        *--p = static_cast<char16_t>(Pairs[2 * rest + 1]);
        *--p = static_cast<char16_t>(Pairs[2 * rest]);
    } else {
        *--p = static_cast<char16_t>(u'0' + rest);
    }
    if (number < 0) *--p = u'-';
    out.append(p, static_cast<size_t>(end - p));
    return true;
}

/* Styled: an empty array, or one holding a single scalar, stays on one line; any
   other puts each element on its own line, all but the last ending in ", ". */
bool ValueArray::Write(Text& out, int styled, int indent, int step) const {
    const bool lines = styled && (count > 1 || HasNested());
    out += u'[';
    if (lines) out += LineBreak;
    for (int32_t i = 0; i < count; ++i) {
        if (lines) {
            if (i > 0) out += LineBreak;
            WriteIndent(out, indent + step);
        }
        // Numbers, truth values and nulls the parser placed lie one behind the other,
        // where the processor fetches ahead by itself.
        if (inArena && placedKind == TypeNone) FetchElement<FetchFor::Reading>(elements, i + 1, count);
        elements[i]->Write(out, styled, indent + step, step);
        if (i + 1 < count) {
            if (styled) AppendLiteral(out, u", ");
            else out += u',';
        }
    }
    if (lines) {
        out += LineBreak;
        WriteIndent(out, indent);
    }
    out += u']';
    return true;
}

namespace {

/* A member in its layout, and the comma after it unless it is the last. */
TARNJSON_ALWAYS_INLINE void WriteMember(Text& out, const MemberEntry& member, bool last, int styled, int indent,
                                        int step) {
    if (styled) WriteIndent(out, indent + step);
    WriteQuoted(out, member.Key());
    if (styled) AppendLiteral(out, u" : ");
    else out += u':';
    member.value->Write(out, styled, indent + step, step);
    if (!last) out += u',';
    if (styled) out += LineBreak;
}

/* Members are written in key order but lie in memory in the order they were read, so
   the walk jumps about inside an object, each member waiting on its memory. In an
   object of more than Lead members the walk asks for the value Lead members ahead (its
   first two lines) while it writes this one: the objects of 2,000 members wrote a sixth
   faster, the catalogue up to as much, and the timeline's slowest runs took 40 % less. */
constexpr size_t Lead = 8;

}  // namespace

/* Styled: the opening brace stays on the line of its key or element, each member
   gets a line, and the closing brace a line of its own at `indent`. */
bool ValueObject::Write(Text& out, int styled, int indent, int step) const {
    out += u'{';
    if (styled) out += LineBreak;
    size_t left = members.size();
    if (left > Lead) {
        auto ahead = members.begin();
        for (size_t i = 0; i < Lead; ++i) ++ahead;
        for (const MemberEntry& member : members) {
            if (ahead != members.end()) {
                const auto* value = reinterpret_cast<const char*>(ahead->value.get());
                TARNJSON_PREFETCH(value, 0);
                TARNJSON_PREFETCH(value + CacheLine, 0);
                ++ahead;
            }
            WriteMember(out, member, --left == 0, styled, indent, step);
        }
    } else {
        for (const MemberEntry& member : members) WriteMember(out, member, --left == 0, styled, indent, step);
    }
    if (styled) WriteIndent(out, indent);
    out += u'}';
    return true;
}

/* Room for the parsed text and an eighth more: a compact text with a few slashes or
   letters from U+0080 to U+00FF writes a little longer than it was, and a reservation of
   just its length would then be copied into one of twice the size (the catalogue of
   events wrote a third slower so). */
Text Document::ToText() const {
    Text text;
    text.reserve(parsedUnits + parsedUnits / 8);
    if (root) root->Write(text, 0, 0, 4);
    return text;
}

}  // namespace TarnJson
