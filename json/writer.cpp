#include "json/writer.h"

#include <algorithm>
#include <charconv>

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

bool IsPlain(char16_t unit) { return unit >= 0x100 || Plain.below256[unit]; }

void WriteEscaped(Text& out, char16_t unit) {
    switch (unit) {
    case u'"': out += u"\\\""; return;
    case u'\\': out += u"\\\\"; return;
    case u'/': out += u"\\/"; return;
    case u'\b': out += u"\\b"; return;
    case u'\f': out += u"\\f"; return;
    case u'\n': out += u"\\n"; return;
    case u'\r': out += u"\\r"; return;
    case u'\t': out += u"\\t"; return;
    default: break;
    }
    static constexpr char16_t Hex[] = u"0123456789abcdef";
    const char16_t escape[] = {u'\\', u'u', Hex[(unit >> 12) & 0xF], Hex[(unit >> 8) & 0xF],
                               Hex[(unit >> 4) & 0xF], Hex[unit & 0xF]};
    out.append(escape, 6);
}

// Grows out by count units and gives the place of the first.
char16_t* Extend(Text& out, size_t count) {
    const size_t size = out.size();
    out.resize(size + count);
    return &out[size];
}

}  // namespace

/* Most texts need no escape: they go in with one copy after the opening quote. */
void WriteQuoted(Text& out, std::u16string_view text) {
    size_t plain = 0;
    while (plain < text.size() && IsPlain(text[plain])) ++plain;
    char16_t* place = Extend(out, plain + 1);
    place[0] = u'"';
    std::copy_n(text.data(), plain, place + 1);
    for (size_t i = plain; i < text.size() && text[i] != u'\0';) {
        const size_t start = i;
        while (i < text.size() && IsPlain(text[i])) ++i;
        out.append(text.data() + start, i - start);
        if (i < text.size() && text[i] != u'\0') WriteEscaped(out, text[i++]);
    }
    out += u'"';
}

void WriteIndent(Text& out, int count) {
    if (count > 0) out.append(static_cast<size_t>(count), u' ');
}

bool ValueNull::Write(Text& out, int, int, int) const {
    out += u"null";
    return true;
}

bool ValueBool::Write(Text& out, int, int, int) const {
    out += flag == 1 ? u"true" : u"false";
    return true;
}

bool ValueString::Write(Text& out, int, int, int) const {
    WriteQuoted(out, text);
    return true;
}

bool ValueLong::Write(Text& out, int, int, int) const {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    std::copy(static_cast<const char*>(digits), end, Extend(out, static_cast<size_t>(end - digits)));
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
        if (!elements[i]->Write(out, styled, indent + step, step)) return false;
        if (i + 1 < count) out += styled ? u", " : u",";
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
    for (auto member = members.begin(); member != members.end(); ++member) {
        if (styled) WriteIndent(out, indent + step);
        WriteQuoted(out, member->first);
        if (styled) out += u" : ";
        else out += u':';
        if (!member->second->Write(out, styled, indent + step, step)) return false;
        if (std::next(member) != members.end()) out += u',';
        if (styled) out += LineBreak;
    }
    if (styled) WriteIndent(out, indent);
    out += u'}';
    return true;
}

Text Document::ToText() const {
    Text text;
    if (!root || !root->Write(text, 0, 0, 4)) return Text();
    return text;
}

}  // namespace TarnJson
