#include "text/navigation_text.h"

#include <cstdint>

namespace mirel {
namespace {

constexpr char32_t ReplacementCharacter = U'\uFFFD';

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool IsUnreserved(char32_t code) {
    return (code >= U'A' && code <= U'Z') || (code >= U'a' && code <= U'z') ||
           (code >= U'0' && code <= U'9') || code == U'-' || code == U'.' || code == U'_' ||
           code == U'~';
}

void AppendEscapedByte(std::u16string& out, std::uint8_t byte) {
    static constexpr char16_t Hex[] = u"0123456789ABCDEF";
    out.push_back(u'%');
    out.push_back(Hex[byte >> 4]);
    out.push_back(Hex[byte & 0x0F]);
}

void AppendEncodedCodePoint(std::u16string& out, char32_t code) {
    if (IsUnreserved(code)) {
        out.push_back(static_cast<char16_t>(code));
    } else if (code < 0x80) {
        AppendEscapedByte(out, static_cast<std::uint8_t>(code));
    } else if (code < 0x800) {
        AppendEscapedByte(out, static_cast<std::uint8_t>(0xC0 | (code >> 6)));
        AppendEscapedByte(out, static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        AppendEscapedByte(out, static_cast<std::uint8_t>(0xE0 | (code >> 12)));
        AppendEscapedByte(out, static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
        AppendEscapedByte(out, static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
    } else {
        AppendEscapedByte(out, static_cast<std::uint8_t>(0xF0 | (code >> 18)));
        AppendEscapedByte(out, static_cast<std::uint8_t>(0x80 | ((code >> 12) & 0x3F)));
        AppendEscapedByte(out, static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
        AppendEscapedByte(out, static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
    }
}

std::u16string_view KeyText(PassportKey key) {
    return key == PassportKey::Pp ? u"pp=" : u"passport=";
}

}  // namespace

std::u16string PercentEncode(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        char32_t code = unit;
        if (IsHighSurrogate(unit) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
            code = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[at + 1]} - 0xDC00);
            ++at;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            code = ReplacementCharacter;
        }
        AppendEncodedCodePoint(out, code);
    }
    return out;
}

std::u16string SignedInAddress(std::u16string_view address, PassportKey key,
                               std::u16string_view passport, std::u16string_view sessionId) {
    std::u16string target(address);
    const std::size_t question = target.find(u'?');
    // With the Pp key, "page" and "page?" both continue as "page?pp=", and "page?x=1" as
    // "page?x=1&pp=".
    if (question == std::u16string::npos) {
        target.push_back(u'?');
    } else if (question + 1 != target.size()) {
        target.push_back(u'&');
    }
    target.append(KeyText(key)).append(PercentEncode(passport));
    target.append(u"&sid=").append(PercentEncode(sessionId));
    return target;
}

}  // namespace mirel
