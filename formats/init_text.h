// Reading the two ids that Init receives as one text, "<firstId>&<secondId>".
#pragma once

#include <cstdint>
#include <string_view>

namespace mirel {

struct InitIds {
    std::int32_t firstId = 0;
    std::int32_t secondId = 0;
};

// Hosts pass small integers (resource ids, handles) where Init expects its text, so
// Init reads nothing below this address as a pointer. The other exports read any
// pointer that is not null.
inline constexpr std::uintptr_t LowestTextAddress = 0x10000;

inline bool IsReadableText(const void* text) {
    return reinterpret_cast<std::uintptr_t>(text) >= LowestTextAddress;
}

// A decimal number the way wcstol reads one in base 10: leading white space, one
// optional sign, ASCII digits up to the first other unit. No digit gives 0; values beyond
// the 32-bit range are held at its limits whatever the width of long.
std::int32_t ReadId(std::u16string_view text);

// Splits at the first "&". Without one, the whole text is the second id.
InitIds ReadInitIds(std::u16string_view text);

}  // namespace mirel
