// Any Init text (the bytes as little-endian UTF-16) gives the two ids of a plain reading
// of the rule, written here without the tricks of the real reader: the text splits at
// its first "&" (without one, all of it is the second id's); each part skips white
// space, takes one optional sign and the ASCII digits after it, and a number beyond the
// 32-bit range is held at its limit, found by comparing the digits as text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_input.h"
#include "formats/init_text.h"

namespace {

using mirel::fuzz::Require;

// What the platform's wcstol skips before a number.
constexpr char16_t WhiteSpace[] = {
    u' ', u'\t', u'\n', u'\v', u'\f', u'\r',
    u'\u00A0', u'\u1680',
    u'\u2000', u'\u2001', u'\u2002', u'\u2003', u'\u2004', u'\u2005', u'\u2006', u'\u2007',
    u'\u2008', u'\u2009', u'\u200A',
    u'\u2028', u'\u2029', u'\u202F', u'\u205F', u'\u3000',
};

bool IsWhiteSpace(char16_t unit) {
    return std::find(std::begin(WhiteSpace), std::end(WhiteSpace), unit) != std::end(WhiteSpace);
}

std::int32_t PlainNumber(const std::u16string& part) {
    std::size_t at = 0;
    while (at < part.size() && IsWhiteSpace(part[at])) ++at;
    bool negative = false;
    if (at < part.size() && (part[at] == u'+' || part[at] == u'-')) {
        negative = part[at] == u'-';
        ++at;
    }
    std::string digits;
    for (; at < part.size() && part[at] >= u'0' && part[at] <= u'9'; ++at) {
        if (!digits.empty() || part[at] != u'0') digits.push_back(static_cast<char>(part[at]));
    }
    const std::string limit = negative ? "2147483648" : "2147483647";
    const bool beyond = digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit);
    if (beyond) digits = limit;
    const std::int64_t magnitude = digits.empty() ? 0 : std::stoll(digits);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text = mirel::fuzz::UnitsOf(data, size);

    std::u16string first;
    std::u16string second;
    bool split = false;
    for (const char16_t unit : text) {
        if (!split && unit == u'&') {
            split = true;
        } else {
            (split ? second : first).push_back(unit);
        }
    }
    if (!split) std::swap(first, second);

    const mirel::InitIds ids = mirel::ReadInitIds(text);
    Require(ids.firstId == PlainNumber(first));
    Require(ids.secondId == PlainNumber(second));
    return 0;
}
