// Hints for walks over a parsed document larger than the cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "json/portable.h"

namespace TarnJson {

enum class FetchFor { Reading = 0, Writing = 1 };

constexpr ptrdiff_t CacheLine = 64;
// Elements larger than this get their first line only: more lines at a time are more
// than the walk reaches before it needs them, and crowd out the fetches it does need
// (nested arrays of small objects wrote 15 % slower at 4 KiB). A record of eleven
// members, read out of key order, takes about 1.9 KiB natively: at 1 KiB it got one
// line, and its write in key order waited on each of the others (an 8 MB array of
// them wrote in 2.9 times the time it takes at 2 KiB, which also halves its parse
// and destruction; nested arrays of small objects wrote in the same time).
constexpr ptrdiff_t FetchLimit = 2048;

/* The parser places each element, with everything it holds, in the arena right before
   the next one, so the span between two neighbours is the first one's memory; anything
   else, or a large element, counts as one line. Asking for element `next`'s lines while
   the one before it is handled keeps a walk from waiting on each line it reaches. Only
   a hint: an address that is no such span just fetches lines that are not needed.
   Always inlined: a function that does nothing but fetch counts as free of effects, and
   calls to it are dropped. */
template <FetchFor use, class Element>
TARNJSON_ALWAYS_INLINE void FetchElement(Element* const* elements, int32_t next, int32_t count) {
    if (next + 1 >= count) return;
    const auto* first = reinterpret_cast<const char*>(elements[next]);
    const auto* after = reinterpret_cast<const char*>(elements[next + 1]);
    const ptrdiff_t span = after > first && after - first <= FetchLimit ? after - first : CacheLine;
    for (ptrdiff_t offset = 0; offset < span; offset += CacheLine)
        TARNJSON_PREFETCH(first + offset, static_cast<int>(use));
}

}  // namespace TarnJson
