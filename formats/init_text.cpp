#include "formats/init_text.h"

#include <limits>

namespace mirel {
namespace {

// The white space that the platform's wcstol skips (measured under Wine's msvcrt): the
// C locale's six plus the Unicode space separators and U+2028, U+2029.
bool IsSpace(char16_t unit) {
    switch (unit) {
    case u' ': case u'\t': case u'\n': case u'\v': case u'\f': case u'\r':
    case u'\u00A0': case u'\u1680': case u'\u2028': case u'\u2029':
    case u'\u202F': case u'\u205F': case u'\u3000':
        return true;
    default:
        return unit >= u'\u2000' && unit <= u'\u200A';
    }
}

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

}  // namespace

std::int32_t ReadId(std::u16string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) ++at;

    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }

    // Accumulate the magnitude in 64 bits and stop growing once it is past the
    // 32-bit range: the remaining digits cannot bring it back.
    constexpr std::int64_t Past = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 2;
    std::int64_t magnitude = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        if (magnitude < Past) magnitude = magnitude * 10 + (text[at] - u'0');
    }

    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

InitIds ReadInitIds(std::u16string_view text) {
    const std::size_t split = text.find(u'&');
    if (split == std::u16string_view::npos) return {0, ReadId(text)};
    return {ReadId(text.substr(0, split)), ReadId(text.substr(split + 1))};
}

}  // namespace mirel
