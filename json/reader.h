// TarnJson reader: the state of one parse attempt, which each value class's Parse
// reads from. Document::Parse (value.h) drives it.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace TarnJson {

// Deepest nesting of arrays and objects that a text may have. Reading, writing and
// destroying recurse once per level, at most about 200 bytes of stack per level in an
// unoptimised 32-bit build, so a full-depth text needs about 100 KiB of a 1 MiB stack.
constexpr int32_t MaxNestingDepth = 512;

// One parse attempt over a NUL-terminated text that the reader does not own; the
// text ends at its first NUL, which the reader finds only where it comes to it, so
// the text is not read through once beforehand.
struct Reader {
    Reader(const char16_t* units, Arena& place) : text(units), arena(place) {}

    const char16_t* text;
    int32_t offset = 0;     // index of the current unit
    Error error;            // the first failure of this attempt
    int32_t depth = 0;      // arrays and objects open around offset
    Arena& arena;           // where the values read are placed
    // Elements read by the arrays open around offset, innermost last; each array takes
    // its own when it closes.
    std::vector<Value*> pending;
    // The same for the members of the objects open around offset.
    std::vector<MemberEntry*> pendingMembers;
    Text decoded;  // a string value with escapes, until it is stored

    // Whether index is the end of the text, just past its last unit. The reader never
    // looks past the end, so every unit before index is known to be text.
    bool EndsAt(int32_t index) const { return text[index] == u'\0'; }
    bool AtEnd() const { return EndsAt(offset); }
    // The unit at the offset; 0 at the end of the text.
    char16_t Current() const { return text[offset]; }
    // Throws std::length_error where the offset would pass 2^31 - 1.
    void Step(ptrdiff_t count) {
        assert(count > 0);
        if (count > MaxOffset - offset) TooLong();
        offset += static_cast<int32_t>(count);
    }
    // The index of the unit at p, which lies in the text; throws std::length_error past
    // 2^31 - 1.
    int32_t IndexOf(const char16_t* p) const {
        if (p - text > MaxOffset) TooLong();
        return static_cast<int32_t>(p - text);
    }
    // Steps over tab, line feed, carriage return and space. Most places have none, so
    // that is looked at here and the stepping done out of line.
    void SkipBlanks() {
        if (text[offset] <= u' ') SkipBlanksFrom();
    }

    void SkipBlanksFrom();  // the blanks from the offset on

    void Fail(ErrorCode code) { FailAt(offset, code); }
    // Records code at the line and column of the unit at index (just past the last
    // unit when index is the length).
    void FailAt(int32_t index, ErrorCode code);

    // The unit that the escape letter at `at` stands for; 0 when it is invalid.
    char16_t ReadEscape(int32_t at) const;
    // Up to four hexadecimal digits from `at`: 0 when one is not a digit; at the end
    // of the text, the value of the digits read so far.
    char16_t ReadHex4(int32_t at) const;

    static constexpr ptrdiff_t MaxOffset = std::numeric_limits<int32_t>::max();
    [[noreturn]] static void TooLong();
};

}  // namespace TarnJson
