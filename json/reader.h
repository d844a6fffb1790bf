// TarnJson reader: the state of one parse attempt, which each value class's Parse
// reads from. Document::Parse (value.h) drives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "json/value.h"

namespace TarnJson {

// Deepest nesting of arrays and objects that a text may have. Reading, writing and
// destroying recurse once per level. Measured per level of nested objects (arrays take
// less): natively (x86-64, g++ -O2) reading takes 192 bytes of stack, writing 144 and
// destroying 80; in the shipped 32-bit build (clang -O3) 128, 108 and 28; without
// optimisation reading takes up to 1,232 bytes (1,760 with the address sanitizer). So a
// full-depth text is read, written and destroyed within StackForFullDepth.
constexpr int32_t MaxNestingDepth = 512;
#ifdef __OPTIMIZE__
constexpr size_t StackForFullDepth = 128 * 1024;
#else
constexpr size_t StackForFullDepth = 1536 * 1024;
#endif

// One parse attempt over a NUL-terminated text that the reader does not own; the
// text ends at its first NUL, which the reader finds only where it comes to it, so
// the text is not read through once beforehand. The place read is a pointer: the
// array and object loops keep it in a local while they read their items, and leave it
// here for what they call (a nested array or object) and for their caller.
struct Reader {
    Reader(const char16_t* units, Arena& place) : text(units), at(units), arena(place) {}

    const char16_t* text;
    const char16_t* at;     // the current unit
    Error error;            // the first failure of this attempt
    int32_t depth = 0;      // arrays and objects open around `at`
    Arena& arena;           // where the values read are placed
    // Elements read by the arrays open around `at`, innermost last; each array takes
    // its own when it closes.
    std::vector<Value*> pending;
    // The same for the members of the objects open around `at`.
    std::vector<MemberEntry*> pendingMembers;
    Text decoded;  // a string value with escapes, until it is stored
    KeyOrders keyOrders;  // of the objects read so far; last, being large

    // The index of the current unit; throws std::length_error past 2^31 - 1.
    int32_t Offset() const { return IndexOf(at); }
    // Whether the current unit is the end of the text, just past its last unit. The
    // reader never looks past the end, so every unit before it is known to be text.
    bool AtEnd() const { return *at == u'\0'; }
    // The index of the unit at p, which lies in the text; throws std::length_error past
    // 2^31 - 1.
    int32_t IndexOf(const char16_t* p) const {
        if (p - text > MaxOffset) TooLong();
        return static_cast<int32_t>(p - text);
    }

    void Fail(ErrorCode code) { FailAt(at, code); }
    // Records code at the line and column of the unit at p (just past the last unit
    // at the end of the text).
    void FailAt(const char16_t* p, ErrorCode code);

    static constexpr ptrdiff_t MaxOffset = std::numeric_limits<int32_t>::max();
    [[noreturn]] static void TooLong();
};

}  // namespace TarnJson
