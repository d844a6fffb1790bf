// What the exports take from the member's account record, a JSON text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/value.h"

namespace mirel {

struct EndTime {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
};

// "%04d-%02d-%02d %02d:%02d:%02d": widths are minimums, nothing is cut or checked
// against a calendar, so odd values stay visible (year -5 is "-005").
std::u16string FormatEndTime(const EndTime& time);

// The record's "passport" text; empty when the record is not JSON, not an object, or
// holds no passport text. A null record reads as empty.
std::u16string PassportOfRecord(const char16_t* record);

// What a record reads as, for the trace to say why its values come out empty: the
// type of its root (TypeNone when it did not parse) and where the parse failed.
struct RecordShape {
    TarnJson::ValueType root = TarnJson::TypeNone;
    TarnJson::Error error;
};

// A null record reads as empty.
RecordShape ShapeOfRecord(const char16_t* record);

// A member that GetUserInfo reads but finds of another type than it takes, so that it
// reads as empty (a text) or 0 (the end time and its fields). Missing members are not
// listed: only those that are there and yet read as nothing.
struct MistypedMember {
    const char* path;  // "passport", "email", "endtime" or "endtime.wYear" ... "endtime.wSecond"
    TarnJson::ValueType expected;
    TarnJson::ValueType found;
};

// The record's mistyped members, in the order above; none when the record is no JSON
// object. A null record reads as empty.
std::vector<MistypedMember> MistypedMembersOfRecord(const char16_t* record);

// The compact JSON text that GetUserInfo hands out: "email", "endtime" and
// "passport", each a text, with defaults for whatever the record lacks.
std::u16string UserInfoText(const char16_t* record);

}  // namespace mirel
