// Eight UTF-16 units at a time, with SSE2, for the scans of string units. The shipped
// 32-bit build and every x86-64 build have SSE2; the definition TARNJSON_PLAIN (the
// CMake option of that name) keeps TarnJson on its plain unit-by-unit paths, which
// behave the same. Code that uses these is guarded by the same condition as they are:
//
//   #if defined(__SSE2__) && !defined(TARNJSON_PLAIN)
#pragma once

#if defined(__SSE2__) && !defined(TARNJSON_PLAIN)

#include <emmintrin.h>

#include "json/portable.h"

namespace TarnJson::Sse2 {

// Eight units; as the result of a test, each lane is all ones where the test holds.
using Units = __m128i;
constexpr int Lanes = 8;

// The loads are always inlined: a scan that may read past the end of the text within
// its block is left out of AddressSanitizer's checks (TARNJSON_READS_WHOLE_BLOCKS),
// and a load made out of line would still be checked.

// Eight units from p on, at any alignment.
TARNJSON_ALWAYS_INLINE Units Load(const char16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Eight units from p on; p is a multiple of 16 bytes, so the load never reaches into
// another page than its first unit.
TARNJSON_ALWAYS_INLINE Units LoadAligned(const char16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

// The lanes equal to `unit`.
inline Units Equal(Units units, char16_t unit) {
    return _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(unit)));
}

// The lanes below `limit` (1 or more), as unsigned units: they are the lanes where
// subtracting limit - 1 with saturation leaves 0.
inline Units Below(Units units, char16_t limit) {
    return _mm_cmpeq_epi16(_mm_subs_epu16(units, _mm_set1_epi16(static_cast<short>(limit - 1))), _mm_setzero_si128());
}

// The lanes from `first` up to below `limit` (above first).
inline Units Within(Units units, char16_t first, char16_t limit) {
    return Below(_mm_sub_epi16(units, _mm_set1_epi16(static_cast<short>(first))), static_cast<char16_t>(limit - first));
}

inline Units Either(Units a, Units b) { return _mm_or_si128(a, b); }
// The lanes of `a` that are not in `b`.
inline Units Without(Units a, Units b) { return _mm_andnot_si128(b, a); }

// The lanes of a test as a mask: two bits per lane, lane 0 in the lowest; 0 when none.
inline unsigned Mask(Units test) { return static_cast<unsigned>(_mm_movemask_epi8(test)); }

// The first lane set in a mask that is not 0.
inline int FirstLane(unsigned mask) { return __builtin_ctz(mask) >> 1; }

}  // namespace TarnJson::Sse2

#endif
