// Small helpers for char16_t texts that the standard library lacks.
#pragma once

#include <cstdint>
#include <string>

namespace mirel {

// Decimal, with a leading "-" for negative values and no padding.
std::u16string DecimalText(std::int32_t value);

// Widens ASCII text unit by unit.
std::u16string FromAscii(const char* ascii);

}  // namespace mirel
