#include "json/writer.h"

#include "json/fetch_ahead.h"

namespace TarnJson {

namespace {

constexpr std::u16string_view LineBreak = u"\r\n";

// Units copied as they are: printable ASCII but quote, slash and backslash, and
// everything from U+0100 up. A table keeps the scan of long texts branch-light.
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
    size_t plain = 0;
    while (plain < text.size() && IsPlain(text[plain])) ++plain;
    out.push_back(u'"');
    out.append(text.data(), plain);
    for (size_t i = plain; i < text.size() && text[i] != u'\0';) {
        WriteEscaped(out, text[i++]);
        const size_t start = i;
        while (i < text.size() && IsPlain(text[i])) ++i;
        out.append(text.data() + start, i - start);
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
        if (!elements[i]->Write(out, styled, indent + step, step)) return false;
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

/* Styled: the opening brace stays on the line of its key or element, each member
   gets a line, and the closing brace a line of its own at `indent`. */
bool ValueObject::Write(Text& out, int styled, int indent, int step) const {
    out += u'{';
    if (styled) out += LineBreak;
    size_t left = members.size();
    for (const MemberEntry& member : members) {
        if (styled) WriteIndent(out, indent + step);
        WriteQuoted(out, member.Key());
        if (styled) AppendLiteral(out, u" : ");
        else out += u':';
        if (!member.value->Write(out, styled, indent + step, step)) return false;
        if (--left > 0) out += u',';
        if (styled) out += LineBreak;
    }
    if (styled) WriteIndent(out, indent);
    out += u'}';
    return true;
}

Text Document::ToText() const {
    Text text;
    text.reserve(parsedUnits);
    if (!root || !root->Write(text, 0, 0, 4)) return Text();
    return text;
}

}  // namespace TarnJson
