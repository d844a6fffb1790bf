#include "formats/navigation_text.h"

#include <cstdint>

#include "platform/utf8.h"

namespace mirel {
namespace {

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
        return;
    }
    const Utf8Char character = EncodeUtf8(code);
    for (std::size_t at = 0; at < character.count; ++at) {
        AppendEscapedByte(out, static_cast<std::uint8_t>(character.bytes[at]));
    }
}

std::u16string_view KeyText(PassportKey key) {
    return key == PassportKey::Pp ? u"pp=" : u"passport=";
}

}  // namespace

std::u16string PercentEncode(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) AppendEncodedCodePoint(out, NextCodePoint(text.data(), text.size(), at));
    return out;
}

std::u16string SignedInAddress(std::u16string_view address, PassportKey key,
                               std::u16string_view passport, std::u16string_view sessionId) {
    std::u16string target(address);
    const std::size_t question = target.find(u'?');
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
