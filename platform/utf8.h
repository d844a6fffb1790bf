// UTF-16 to UTF-8 and back, code point by code point: the one encoder and the one
// decoder of the library, the trace and the tools. Portable (the text logic and the
// trace's line buffer build natively) and free of the C++ library (the development
// component uses it too).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mirel {

constexpr char32_t ReplacementCharacter = U'\uFFFD';

// The code point at `units[at]`, stepping `at` past it: a surrogate pair gives one code
// point, a lone surrogate U+FFFD. Units beyond 0xFFFF (as wchar_t holds them off Windows)
// are taken as code points; EncodeUtf8 replaces those beyond U+10FFFF.
template <typename Unit>
char32_t NextCodePoint(const Unit* units, std::size_t count, std::size_t& at) {
    const auto unit = static_cast<char32_t>(units[at++]);
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    if (unit <= 0xDBFF && at < count) {
        const auto next = static_cast<char32_t>(units[at]);
        if (next >= 0xDC00 && next <= 0xDFFF) {
            ++at;
            return 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
        }
    }
    return ReplacementCharacter;
}

// The UTF-8 bytes of one code point.
struct Utf8Char {
    char bytes[4];
    std::size_t count;
};

// A surrogate or a value beyond U+10FFFF is written as U+FFFD.
inline Utf8Char EncodeUtf8(char32_t code) {
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = ReplacementCharacter;
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (code < 0x80) return {{byte(code)}, 1};
    if (code < 0x800) return {{byte(0xC0 | (code >> 6)), byte(0x80 | (code & 0x3F))}, 2};
    if (code < 0x10000) {
        return {{byte(0xE0 | (code >> 12)), byte(0x80 | ((code >> 6) & 0x3F)), byte(0x80 | (code & 0x3F))}, 3};
    }
    return {{byte(0xF0 | (code >> 18)), byte(0x80 | ((code >> 12) & 0x3F)), byte(0x80 | ((code >> 6) & 0x3F)),
             byte(0x80 | (code & 0x3F))},
            4};
}

// Calls `put(const Utf8Char&)` for each code point of `count` units of UTF-16, in order;
// stops early when `put` returns false.
template <typename Unit, typename Put>
void ForEachUtf8(const Unit* units, std::size_t count, Put&& put) {
    for (std::size_t at = 0; at < count;) {
        if (!put(EncodeUtf8(NextCodePoint(units, count, at)))) return;
    }
}

// The code point of the UTF-8 sequence at `bytes[at]`, stepping `at` past it. What is no
// well-formed sequence (a stray or cut one, an overlong form, a surrogate, beyond
// U+10FFFF) gives U+FFFD for each maximal part of one, as Unicode recommends and
// MultiByteToWideChar does: the byte that breaks a sequence starts the next.
inline char32_t NextUtf8CodePoint(const char* bytes, std::size_t count, std::size_t& at) {
    const auto byte = [bytes](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    int trails = 0;
    char32_t code = 0;
    unsigned char low = 0x80;  // the range of the first trail byte; 0x80-0xBF for the others
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trails = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trails = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trails = 3;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return ReplacementCharacter;
    }
    for (; trails > 0; --trails, low = 0x80, high = 0xBF) {
        if (at == count || byte(at) < low || byte(at) > high) return ReplacementCharacter;
        code = (code << 6) | (byte(at++) & 0x3F);
    }
    return code;
}

// The UTF-16 units of one code point.
struct Utf16Char {
    char16_t units[2];
    std::size_t count;
};

// A code point beyond U+FFFF as a surrogate pair; `code` must be no surrogate and no
// more than U+10FFFF, as NextUtf8CodePoint gives them.
inline Utf16Char EncodeUtf16(char32_t code) {
    if (code < 0x10000) return {{static_cast<char16_t>(code)}, 1};
    code -= 0x10000;
    return {{static_cast<char16_t>(0xD800 + (code >> 10)), static_cast<char16_t>(0xDC00 + (code & 0x3FF))}, 2};
}

// Calls `put(const Utf16Char&)` for each code point of `count` bytes of UTF-8, in order.
template <typename Put>
void ForEachUtf16(const char* bytes, std::size_t count, Put&& put) {
    for (std::size_t at = 0; at < count;) put(EncodeUtf16(NextUtf8CodePoint(bytes, count, at)));
}

}  // namespace mirel
