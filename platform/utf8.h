// UTF-16 to UTF-8, code point by code point: the one encoder of the library, the trace
// and the tools. Portable (the text logic and the trace's line buffer build natively)
// and free of the C++ library (the development component uses it too).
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

}  // namespace mirel
