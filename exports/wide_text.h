// Win32 speaks wchar_t, the portable code char16_t; on Windows both are UTF-16 units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == 2, "wchar_t must be a UTF-16 unit, as on Windows");

namespace mirel {

// The units of a NUL-terminated text up to its NUL; null gives the empty text.
inline std::u16string FromWide(const wchar_t* text) {
    std::u16string copy;
    if (text == nullptr) return copy;
    for (; *text != L'\0'; ++text) copy.push_back(static_cast<char16_t>(*text));
    return copy;
}

inline std::wstring ToWide(std::u16string_view text) {
    std::wstring copy;
    copy.reserve(text.size());
    for (char16_t unit : text) copy.push_back(static_cast<wchar_t>(unit));
    return copy;
}

}  // namespace mirel
