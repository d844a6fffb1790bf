#include "tools/mirelcore/config_json.h"

#include "tools/mirelcore/win_text.h"

namespace mirelcore {

namespace {

// Deeper documents are refused rather than risk the host's stack.
constexpr int MaxDepth = 256;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Checks the grammar of one token or nested value; each returns the end of what it read,
// or null when the text breaks the grammar there.
class Checker {
public:
    explicit Checker(const char* end) : end_(end) {}

    const char* Spaces(const char* at) const {
        while (at != end_ && IsSpace(*at)) ++at;
        return at;
    }

    const char* Value(const char* at, int depth) const {
        if (at == end_ || depth > MaxDepth) return nullptr;
        switch (*at) {
            case '{': return Object(at + 1, depth + 1);
            case '[': return Array(at + 1, depth + 1);
            case '"': return String(at);
            case 't': return Literal(at, "true");
            case 'f': return Literal(at, "false");
            case 'n': return Literal(at, "null");
            default: return Number(at);
        }
    }

    const char* String(const char* at) const {
        ++at;  // the opening quote
        while (at != end_) {
            const char c = *at++;
            if (c == '"') return at;
            if (static_cast<unsigned char>(c) < 0x20) return nullptr;
            if (c != '\\') continue;
            if (at == end_) return nullptr;
            const char escaped = *at++;
            if (escaped == 'u') {
                for (int digit = 0; digit < 4; ++digit, ++at) {
                    if (at == end_ || HexValue(*at) < 0) return nullptr;
                }
            } else if (!Contains("\"\\/bfnrt", escaped)) {
                return nullptr;
            }
        }
        return nullptr;
    }

private:
    static bool Contains(const char* set, char c) {
        for (; *set != '\0'; ++set) {
            if (*set == c) return true;
        }
        return false;
    }

    const char* Literal(const char* at, const char* word) const {
        for (; *word != '\0'; ++word, ++at) {
            if (at == end_ || *at != *word) return nullptr;
        }
        return at;
    }

    const char* Digits(const char* at) const {
        const char* start = at;
        while (at != end_ && IsDigit(*at)) ++at;
        return at != start ? at : nullptr;
    }

    const char* Number(const char* at) const {
        if (at != end_ && *at == '-') ++at;
        if (at == end_) return nullptr;
        if (*at == '0') {
            ++at;
        } else if (!(at = Digits(at))) {
            return nullptr;
        }
        if (at != end_ && *at == '.' && !(at = Digits(at + 1))) return nullptr;
        if (at != end_ && (*at == 'e' || *at == 'E')) {
            ++at;
            if (at != end_ && (*at == '+' || *at == '-')) ++at;
            if (!(at = Digits(at))) return nullptr;
        }
        return at;
    }

    // Items up to `close`, each read by `item`, separated by commas.
    template <typename Item>
    const char* Items(const char* at, char close, Item item) const {
        at = Spaces(at);
        if (at != end_ && *at == close) return at + 1;
        for (;;) {
            if (!(at = item(Spaces(at)))) return nullptr;
            at = Spaces(at);
            if (at == end_) return nullptr;
            if (*at == close) return at + 1;
            if (*at++ != ',') return nullptr;
        }
    }

    const char* Array(const char* at, int depth) const {
        return Items(at, ']', [&](const char* item) { return Value(item, depth); });
    }

    const char* Object(const char* at, int depth) const {
        return Items(at, '}', [&](const char* member) -> const char* {
            if (member == end_ || *member != '"' || !(member = String(member))) return nullptr;
            member = Spaces(member);
            if (member == end_ || *member != ':') return nullptr;
            return Value(Spaces(member + 1), depth);
        });
    }

    const char* end_;
};

void AppendEscape(WideText& text, const char*& at) {
    const char escaped = *at++;
    switch (escaped) {
        case 'b': text.Append(L'\b'); return;
        case 'f': text.Append(L'\f'); return;
        case 'n': text.Append(L'\n'); return;
        case 'r': text.Append(L'\r'); return;
        case 't': text.Append(L'\t'); return;
        case 'u': {
            unsigned unit = 0;
            for (int digit = 0; digit < 4; ++digit) unit = unit * 16 + static_cast<unsigned>(HexValue(*at++));
            text.Append(static_cast<wchar_t>(unit));
            return;
        }
        default: text.Append(static_cast<wchar_t>(escaped)); return;  // " \ /
    }
}

}  // namespace

JsonValue JsonValue::Root(const char* bytes, std::size_t size) {
    const char* end = bytes + size;
    const Checker checker(end);
    const char* begin = checker.Spaces(bytes);
    const char* valueEnd = checker.Value(begin, 0);
    if (valueEnd == nullptr || checker.Spaces(valueEnd) != end) return {};
    return {begin, valueEnd};
}

JsonValue JsonValue::Member(const char* key) const {
    if (!IsObject()) return {};
    const Checker checker(end_);
    JsonValue found;
    const char* at = checker.Spaces(begin_ + 1);
    while (*at == '"') {
        const char* keyEnd = checker.String(at);
        WideText name;
        JsonValue(at, keyEnd).AppendString(name);
        const char* value = checker.Spaces(checker.Spaces(keyEnd) + 1);  // past the colon
        const char* valueEnd = checker.Value(value, 0);
        if (!name.Failed() && name.Size() == std::strlen(key)) {
            bool same = true;
            for (std::size_t unit = 0; unit < name.Size(); ++unit) same = same && name.Data()[unit] == key[unit];
            if (same) found = JsonValue(value, valueEnd);
        }
        at = checker.Spaces(valueEnd);
        if (*at == ',') at = checker.Spaces(at + 1);
    }
    return found;
}

void JsonValue::AppendString(WideText& text) const {
    if (!IsString()) return;
    const char* at = begin_ + 1;
    const char* last = end_ - 1;  // the closing quote
    while (at != last) {
        const char* run = at;
        while (at != last && *at != '\\') ++at;
        AppendUtf8(text, run, static_cast<std::size_t>(at - run));
        if (at != last) AppendEscape(text, ++at);
    }
}

void JsonValue::AppendCompact(WideText& text) const {
    if (!Exists()) return;
    const Checker checker(end_);
    Bytes compact;
    for (const char* at = begin_; at != end_;) {
        if (*at == '"') {
            const char* stringEnd = checker.String(at);
            compact.Append(at, static_cast<std::size_t>(stringEnd - at));
            at = stringEnd;
        } else {
            if (!IsSpace(*at)) compact.Append(*at);
            ++at;
        }
    }
    if (compact.Failed()) {
        text.MarkFailed();
        return;
    }
    AppendUtf8(text, compact.Data(), compact.Size());
}

}  // namespace mirelcore
