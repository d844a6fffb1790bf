// Just enough JSON for the component's config file, with neither exceptions nor the C++
// library: checks that a text is one JSON value, finds an object's members, decodes
// strings and gives any value's compact text.
#pragma once

#include "tools/mirelcore/text_buffer.h"

namespace mirelcore {

// The text of one JSON value inside a checked document; empty when there is none.
class JsonValue {
public:
    JsonValue() = default;

    // The root of `bytes`; none when they are not exactly one JSON value (white space
    // around it allowed).
    static JsonValue Root(const char* bytes, std::size_t size);

    bool Exists() const { return begin_ != nullptr; }
    bool IsNull() const { return Exists() && *begin_ == 'n'; }
    bool IsString() const { return Exists() && *begin_ == '"'; }
    bool IsObject() const { return Exists() && *begin_ == '{'; }

    // The object's member `key` (the last one, when a key repeats); none when this is no
    // object or has no such member.
    JsonValue Member(const char* key) const;

    // A string's units, escapes decoded; nothing for other values.
    void AppendString(WideText& text) const;

    // The value as compact text: its own text without the white space between tokens.
    void AppendCompact(WideText& text) const;

private:
    JsonValue(const char* begin, const char* end) : begin_(begin), end_(end) {}

    const char* begin_ = nullptr;
    const char* end_ = nullptr;
};

}  // namespace mirelcore
