#include "json/error.h"

namespace TarnJson {

// A switch over every code without a default: a code added without its message is a
// compiler warning.
const char* ErrorText(ErrorCode code) {
    switch (code) {
    case ErrorNone: return "no error";
    case ErrorExpectedObject: return "expected an object ('{')";
    case ErrorExpectedString: return "expected a string ('\"')";
    case ErrorUnterminatedString: return "unterminated string";
    case ErrorIncompleteNumber: return "minus sign without digits at the end";
    case ErrorExpectedColon: return "expected ':' after the member key";
    case ErrorExpectedSeparator: return "expected ',' or the closing bracket";
    case ErrorInvalidEscape: return "invalid escape";
    case ErrorExpectedValue: return "expected a value";
    case ErrorExpectedArray: return "expected an array ('[')";
    case ErrorNestingTooDeep: return "nesting too deep";
    }
    return "unknown error";
}

}  // namespace TarnJson
