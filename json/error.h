// Why and where a parse failed: the codes, their messages and the error a document keeps.
#pragma once

#include <cstdint>

namespace TarnJson {

// Codes stored in Error::code. Callers keep and compare them by number, so the numbers
// never move: 2 stays unassigned rather than shift the codes after it.
enum ErrorCode : int32_t {
    ErrorNone = 0,                // no error
    ErrorExpectedObject = 1,      // an object must start here with an opening brace
    ErrorExpectedString = 3,      // a string value or member key must start here with a quotation mark
    ErrorUnterminatedString = 4,  // the text ends inside a string
    ErrorIncompleteNumber = 5,    // a minus sign is the last character of the text
    ErrorExpectedColon = 6,       // a colon must follow a member key
    ErrorExpectedSeparator = 7,   // a comma or the closer must follow an element or member
    ErrorInvalidEscape = 8,       // a backslash escape is none of the accepted forms
    ErrorExpectedValue = 9,       // a value must start here and none could be read
    ErrorExpectedArray = 10,      // an array must start here with an opening bracket
    ErrorNestingTooDeep = 11,     // this bracket or brace opens more than MaxNestingDepth (reader.h) levels
};

// A short English message for code, in ASCII and without a line break, for logs and
// traces; "unknown error" for a number that is no code. Never nullptr.
const char* ErrorText(ErrorCode code);

// Where and why a parse failed. line and column are 1-based, counted in UTF-16 units,
// and stay -1 until a failure is recorded.
struct Error {
    ErrorCode code = ErrorNone;
    int32_t line = -1;
    int32_t column = -1;

    bool Recorded() const { return column != -1; }
};

}  // namespace TarnJson
