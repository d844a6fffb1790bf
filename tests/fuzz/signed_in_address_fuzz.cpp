// Any address, passport and session id give a signed-in address that begins with the
// address unchanged, then the separator that its first "?" calls for, then exactly two
// fields, "<key>=<value>&sid=<value>". Each value is plain percent-encoded UTF-8, escaping
// exactly the bytes that are not unreserved, and decodes to the given text with every
// lone surrogate as U+FFFD.
//
// Input: the first byte picks the key (lowest bit); the rest, as little-endian UTF-16,
// is "<address> NUL <passport> NUL <session id>". The exports hand over NUL-terminated
// texts, so no part holds a NUL.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "formats/navigation_text.h"

namespace {

using mirel::fuzz::Require;

std::vector<std::u16string> Split(const std::u16string& text, char16_t separator) {
    std::vector<std::u16string> parts(1);
    for (const char16_t unit : text) {
        if (unit == separator) {
            parts.emplace_back();
        } else {
            parts.back().push_back(unit);
        }
    }
    return parts;
}

bool IsUnreservedByte(unsigned byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

int UpperHexDigit(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    return -1;
}

// The bytes of a value; none when it holds anything but unreserved characters and
// %XX escapes (upper-case hex) of bytes that are not unreserved.
std::optional<std::string> PercentDecode(const std::u16string& value) {
    std::string bytes;
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] != u'%') {
            if (value[at] > 0x7F || !IsUnreservedByte(value[at])) return std::nullopt;
            bytes.push_back(static_cast<char>(value[at]));
            continue;
        }
        if (at + 2 >= value.size()) return std::nullopt;
        const int high = UpperHexDigit(value[at + 1]);
        const int low = UpperHexDigit(value[at + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const unsigned byte = static_cast<unsigned>(high * 16 + low);
        if (IsUnreservedByte(byte)) return std::nullopt;
        bytes.push_back(static_cast<char>(byte));
        at += 2;
    }
    return bytes;
}

// Strict UTF-8 (shortest forms, no surrogates, at most U+10FFFF) as UTF-16; none for
// anything else.
std::optional<std::u16string> FromUtf8(const std::string& bytes) {
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const unsigned lead = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                                 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || at + length > bytes.size()) return std::nullopt;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const unsigned next = static_cast<unsigned char>(bytes[at + i]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = code << 6 | (next & 0x3F);
        }
        const char32_t shortest = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        if (code < 0x10000) {
            text.push_back(static_cast<char16_t>(code));
        } else {
            text.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
        at += length;
    }
    return text;
}

// The text with each surrogate that is not half of a high-low pair as U+FFFD.
std::u16string WithoutLoneSurrogates(const std::u16string& text) {
    std::u16string out = text;
    for (std::size_t at = 0; at < out.size(); ++at) {
        const bool high = out[at] >= 0xD800 && out[at] <= 0xDBFF;
        const bool low = out[at] >= 0xDC00 && out[at] <= 0xDFFF;
        if (high && at + 1 < out.size() && out[at + 1] >= 0xDC00 && out[at + 1] <= 0xDFFF) {
            ++at;
        } else if (high || low) {
            out[at] = u'\uFFFD';
        }
    }
    return out;
}

void RequireField(const std::u16string& field, const std::u16string& name, const std::u16string& text) {
    const std::vector<std::u16string> parts = Split(field, u'=');
    Require(parts.size() == 2);
    Require(parts[0] == name);
    const std::optional<std::string> bytes = PercentDecode(parts[1]);
    Require(bytes.has_value());
    const std::optional<std::u16string> decoded = FromUtf8(*bytes);
    Require(decoded.has_value());
    Require(*decoded == WithoutLoneSurrogates(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool pp = (data[0] & 1) != 0;
    std::vector<std::u16string> parts = Split(mirel::fuzz::UnitsOf(data + 1, size - 1), u'\0');
    parts.resize(3);
    const std::u16string& address = parts[0];
    const std::u16string& passport = parts[1];
    const std::u16string& sessionId = parts[2];

    const std::u16string opened = mirel::SignedInAddress(
        address, pp ? mirel::PassportKey::Pp : mirel::PassportKey::Passport, passport, sessionId);

    Require(opened.compare(0, address.size(), address) == 0);
    const std::size_t question = address.find(u'?');
    const std::u16string lead = question == std::u16string::npos ? u"?" : question + 1 == address.size() ? u"" : u"&";
    Require(opened.compare(address.size(), lead.size(), lead) == 0);

    const std::vector<std::u16string> fields = Split(opened.substr(address.size() + lead.size()), u'&');
    Require(fields.size() == 2);
    RequireField(fields[0], pp ? u"pp" : u"passport", passport);
    RequireField(fields[1], u"sid", sessionId);
    return 0;
}
