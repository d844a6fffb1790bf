// Just enough JSON for the component's config file, with neither exceptions nor the C++
// library: checks that a text is one JSON value (and says where and why not), walks an
// object's members, decodes strings and gives any value's compact text.
#pragma once

#include "tools/mirelcore/text_buffer.h"

namespace mirelcore {

// Where and why a text is not one JSON value. line and column are 1-based, the column
// counted in characters as an editor shows them (UTF-8 sequences count once).
struct JsonFailure {
    const char* why = nullptr;  // a short English text; null while nothing failed
    std::size_t line = 0;
    std::size_t column = 0;
};

// The text of one JSON value inside a checked document; empty when there is none.
class JsonValue {
public:
    JsonValue() = default;

    // The root of `bytes`; none when they are not exactly one JSON value (white space
    // around it allowed), and then `failure` says where and why.
    static JsonValue Root(const char* bytes, std::size_t size, JsonFailure& failure);

    bool Exists() const { return begin_ != nullptr; }
    bool IsNull() const { return Exists() && *begin_ == 'n'; }
    bool IsString() const { return Exists() && *begin_ == '"'; }
    bool IsObject() const { return Exists() && *begin_ == '{'; }
    // "an object", "an array", "a string", "a number", "a truth value" or "null"; "none"
    // when there is no value.
    const char* Kind() const;

    // The object's member `key` (the last one, when a key repeats); none when this is no
    // object or has no such member.
    JsonValue Member(const char* key) const;

    // A string's units, escapes decoded; nothing for other values.
    void AppendString(WideText& text) const;
    // True when this is a string of exactly these ASCII characters.
    bool IsText(const char* ascii) const;

    // The value as compact text: its own text without the white space between tokens.
    void AppendCompact(WideText& text) const;

private:
    friend class JsonMembers;
    JsonValue(const char* begin, const char* end) : begin_(begin), end_(end) {}

    const char* begin_ = nullptr;
    const char* end_ = nullptr;
};

// The members of an object in the order written; none for any other value.
class JsonMembers {
public:
    explicit JsonMembers(const JsonValue& object);

    // The next member's key and value; false after the last one.
    bool Next(WideText& key, JsonValue& value);

private:
    const char* at_ = nullptr;  // the next member's key, or the closing brace
    const char* end_ = nullptr;
};

}  // namespace mirelcore
