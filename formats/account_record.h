// The member's account record, a JSON text, read once per call: what the exports take
// from it, and what the trace says of it when its values come out empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// What a record reads as, for the trace to say why its values come out empty.
struct RecordShape {
    bool object = false;         // it parsed, with an object at its root
    const char* kind = nullptr;  // it parsed with something else at its root: "an array", ...
    // It did not parse (no object, no kind): the parse error's code, its text and where.
    std::int32_t errorCode = 0;
    const char* errorText = nullptr;
    std::int32_t line = -1;
    std::int32_t column = -1;
};

// A member that GetUserInfo reads but finds of another type than it takes, so that it
// reads as empty (a text) or 0 (the end time and its fields). Missing members are not
// listed: only those that are there and yet read as nothing.
struct MistypedMember {
    const char* path;      // "passport", "email", "endtime" or "endtime.wYear" ... "endtime.wSecond"
    const char* expected;  // the kind it is read as: "a string", "an object" or "a number"
    const char* found;     // the kind it is: "null", "a truth value", "a string", ...
    const char* reading;   // "reads as empty", "its fields read as 0" or "reads as 0"
};

// The mistyped members of a record, for a range-for.
struct MistypedMembers {
    const MistypedMember* first;
    const MistypedMember* last;
    const MistypedMember* begin() const { return first; }
    const MistypedMember* end() const { return last; }
};

class AccountRecord {
public:
    // Parses `record`; a null record reads as empty. The shape and the mistyped members
    // are read off at once, before any lookup can change the parsed record.
    explicit AccountRecord(const char16_t* record);
    AccountRecord(const AccountRecord&) = delete;
    AccountRecord& operator=(const AccountRecord&) = delete;

    const RecordShape& Shape() const { return shape_; }

    // The mistyped members, in the order of MistypedMember::path; none when the record
    // is no JSON object.
    MistypedMembers Mistyped() const { return {mistyped_, mistyped_ + mistypedCount_}; }

    // The "passport" text; empty when the record is not JSON, not an object, or holds
    // no passport text.
    std::u16string Passport();

    // The compact JSON text that GetUserInfo hands out: "email", "endtime" and
    // "passport", each a text, with defaults for whatever the record lacks.
    std::u16string UserInfoText();

private:
    void ReadMistypedMembers();

    // Member lookups may add members to it, and make an object of a non-object they
    // look into: neither changes what Passport and UserInfoText read.
    TarnJson::Document account_;
    RecordShape shape_;
    // At most passport, email and the six fields of endtime, looked at only in an object.
    MistypedMember mistyped_[8] = {};
    std::size_t mistypedCount_ = 0;
};

}  // namespace mirel
