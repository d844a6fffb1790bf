/*
 * Checks a text against the JSON grammar without building a tree, then answers questions by
 * walking the same bytes again. JsonValue::Root runs Checker over the whole text once and keeps
 * the first break for the failure report. A JsonValue is just a pair of pointers into those bytes,
 * so they must outlive it and stay unchanged. Member goes through JsonMembers, which steps from
 * key to key with a Checker of its own. These later walks test for neither null nor the end,
 * because Root has already accepted the text.
 */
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
// or null when the text breaks the grammar there. The first break is kept with its
// place and cause, when a place for them is given.
class Checker {
public:
    // Give both places or neither: Fail tests only failedAt before it writes through both. The
    // later walks over checked text pass neither.
    explicit Checker(const char* end, const char** failedAt = nullptr, const char** why = nullptr)
        : end_(end), failedAt_(failedAt), why_(why) {}

    const char* Spaces(const char* at) const {
        while (at != end_ && IsSpace(*at)) ++at;
        return at;
    }

    // Chooses by the first character alone. The root has depth 0 and each container adds one, so a
    // value inside 256 containers is still read and one inside 257 is refused.
    const char* Value(const char* at, int depth) const {
        if (at == end_) return Fail(at, "the file ends where a value should start");
        if (depth > MaxDepth) return Fail(at, "nested too deep (more than 256 levels)");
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

    // Expects `at` on the opening quote and returns the place just past the closing one. Escapes
    // are checked here but decoded only in AppendString.
    const char* String(const char* at) const {
        ++at;  // the opening quote
        while (at != end_) {
            const char* character = at;
            const char c = *at++;
            if (c == '"') return at;
            // Without the cast, bytes of 0x80 and up would be negative where char is signed, and
            // all non-ASCII text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                return Fail(character, "a control character in a string (a line break is written \\n)");
            }
            if (c != '\\') continue;
            // A backslash as the last byte leaves the loop for the unfinished string failure
            // below.
            if (at == end_) break;
            const char escaped = *at++;
            if (escaped == 'u') {
                for (int digit = 0; digit < 4; ++digit, ++at) {
                    if (at == end_ || HexValue(*at) < 0) return Fail(character, "\\u needs four hex digits");
                }
            } else if (!Contains("\"\\/bfnrt", escaped)) {
                return Fail(character, "an unknown escape (a backslash is written \\\\)");
            }
        }
        return Fail(at, "the file ends inside a string");
    }

    // Says why the text breaks the grammar at `at`, unless an earlier break was kept.
    const char* Fail(const char* at, const char* why) const {
        // Callers on the way out may fail again with a vaguer cause; keeping the first one
        // preserves the innermost place.
        if (failedAt_ != nullptr && *failedAt_ == nullptr) {
            *failedAt_ = at;
            *why_ = why;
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

    // Reports the start of the word, not the letter that differs. What follows the word is left to
    // the caller, so "truex" breaks at the x.
    const char* Literal(const char* start, const char* word) const {
        const char* at = start;
        for (; *word != '\0'; ++word, ++at) {
            if (at == end_ || *at != *word) return Fail(start, "expected a value");
        }
        return at;
    }

    const char* Digits(const char* at) const {
        const char* start = at;
        while (at != end_ && IsDigit(*at)) ++at;
        return at != start ? at : Fail(at, at == end_ ? "the file ends inside a number" : "expected a digit");
    }

    // A leading zero ends the integer part. For 01 this returns the place of the 1, and the caller
    // then refuses it as text where a comma, a bracket or the end should be.
    const char* Number(const char* at) const {
        if (*at != '-' && !IsDigit(*at)) return Fail(at, "expected a value");
        if (*at == '-') ++at;
        if (at != end_ && *at == '0') {
            ++at;
        } else if (!(at = Digits(at))) {
            return nullptr;
        }
        // The fraction and the exponent each need at least one digit: "1." and "1e+" fail in
        // Digits, while "1.5e+3" passes.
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
        const bool object = close == '}';
        at = Spaces(at);
        // An empty container is accepted only here, before the loop, since every round of the loop
        // requires an item.
        if (at != end_ && *at == close) return at + 1;
        for (;;) {
            // The item may be handed the end of the text, so Value and the member reader in Object
            // both test for it before they read.
            if (!(at = item(Spaces(at)))) return nullptr;
            at = Spaces(at);
            if (at == end_) return Fail(at, object ? "the file ends inside an object" : "the file ends inside an array");
            if (*at == close) return at + 1;
            if (*at != ',') {
                return Fail(at, object ? "expected ',' or '}' after a member" : "expected ',' or ']' after an element");
            }
            const char* comma = at++;
            const char* next = Spaces(at);
            // Looks past the comma before the next round so that [1,] is reported at the comma,
            // not as a missing value at the bracket.
            if (next != end_ && *next == close) return Fail(comma, "a comma before the closing bracket (JSON allows none there)");
        }
    }

    const char* Array(const char* at, int depth) const {
        return Items(at, ']', [&](const char* item) { return Value(item, depth); });
    }

    const char* Object(const char* at, int depth) const {
        return Items(at, '}', [&](const char* member) -> const char* {
            if (member == end_) return Fail(member, "the file ends inside an object");
            if (*member != '"') return Fail(member, "expected a member key in double quotes");
            if (!(member = String(member))) return nullptr;
            member = Spaces(member);
            if (member == end_) return Fail(member, "the file ends inside an object");
            if (*member != ':') return Fail(member, "expected ':' after the member key");
            return Value(Spaces(member + 1), depth);
        });
    }

    // One past the last byte. The text needs no terminating NUL, so reads are guarded by a
    // comparison with this.
    const char* end_;
    const char** failedAt_;
    const char** why_;
};

// The 1-based line and column of `at` in the text from `begin`, counting characters.
void Locate(const char* begin, const char* at, JsonFailure& failure) {
    failure.line = 1;
    failure.column = 1;
    for (const char* c = begin; c != at; ++c) {
        if (*c == '\n') {
            ++failure.line;
            failure.column = 1;
        } else if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: é is C3
            // A9, and only C3 moves the column.
            ++failure.column;
        }
    }
}

// Starts just past the backslash and moves the caller's `at` past the whole escape. String has
// already checked it, so nothing is tested here.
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

JsonValue JsonValue::Root(const char* bytes, std::size_t size, JsonFailure& failure) {
    const char* end = bytes + size;
    const char* failedAt = nullptr;
    const Checker checker(end, &failedAt, &failure.why);
    const char* begin = checker.Spaces(bytes);
    const char* valueEnd = checker.Value(begin, 0);
    // Value stops after one value, so only white space may remain. Otherwise Fail returns null and
    // the branch below handles both kinds of failure.
    if (valueEnd != nullptr && checker.Spaces(valueEnd) != end) {
        valueEnd = checker.Fail(checker.Spaces(valueEnd), "more after the value, which must be the only one");
    }
    if (valueEnd == nullptr) {
        Locate(bytes, failedAt, failure);
        return {};
    }
    // The range is trimmed to the value itself: its first byte tells the kind, and a string's last
    // byte is its closing quote.
    return {begin, valueEnd};
}

const char* JsonValue::Kind() const {
    if (!Exists()) return "none";
    // In checked text the first byte settles the kind; what is left for the default is a digit or
    // a minus sign.
    switch (*begin_) {
        case '{': return "an object";
        case '[': return "an array";
        case '"': return "a string";
        case 't':
        case 'f': return "a truth value";
        case 'n': return "null";
        default: return "a number";
    }
}

JsonValue JsonValue::Member(const char* key) const {
    JsonValue found;
    JsonMembers members(*this);
    WideText name;
    for (JsonValue value; members.Next(name, value);) {
        if (!name.Failed() && name.EqualsAscii(key)) found = value;
    }
    return found;
}

bool JsonValue::IsText(const char* ascii) const {
    if (!IsString()) return false;
    WideText text;
    AppendString(text);
    return !text.Failed() && text.EqualsAscii(ascii);
}

void JsonValue::AppendString(WideText& text) const {
    if (!IsString()) return;
    const char* at = begin_ + 1;
    const char* last = end_ - 1;  // the closing quote
    while (at != last) {
        const char* run = at;
        while (at != last && *at != '\\') ++at;
        // Plain runs are converted whole. A backslash byte cannot occur inside a multi-byte UTF-8
        // character, so a run never splits one.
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
            // Strings are copied whole, with their spaces and escapes as written: {"a b": 1}
            // becomes {"a b":1}.
            const char* stringEnd = checker.String(at);
            compact.Append(at, static_cast<std::size_t>(stringEnd - at));
            at = stringEnd;
        } else {
            if (!IsSpace(*at)) compact.Append(*at);
            ++at;
        }
    }
    if (compact.Failed()) {
        // Passes the mark on, so that the caller sees a missing text and not a shortened one.
        text.MarkFailed();
        return;
    }
    AppendUtf8(text, compact.Data(), compact.Size());
}

JsonMembers::JsonMembers(const JsonValue& object) {
    // Leaves at_ null for any other value, which makes the first Next return false.
    if (!object.IsObject()) return;
    end_ = object.end_;
    at_ = Checker(end_).Spaces(object.begin_ + 1);
}

bool JsonMembers::Next(WideText& key, JsonValue& value) {
    if (at_ == nullptr || *at_ != '"') return false;
    const Checker checker(end_);
    const char* keyEnd = checker.String(at_);
    // AppendString adds to what is there, so the previous key has to go first.
    key.Truncate(0);
    JsonValue(at_, keyEnd).AppendString(key);
    const char* valueBegin = checker.Spaces(checker.Spaces(keyEnd) + 1);  // past the colon
    // Depth starts again at 0, which cannot refuse anything: Root counted the same value from
    // further out.
    const char* valueEnd = checker.Value(valueBegin, 0);
    value = JsonValue(valueBegin, valueEnd);
    at_ = checker.Spaces(valueEnd);
    // For {"a": 1, "b": 2} this moves from the comma to the quote of "b"; after the 2 it stays on
    // the brace, which ends the next call. A comma is always followed by a key, since Items
    // refuses a trailing one.
    if (*at_ == ',') at_ = checker.Spaces(at_ + 1);
    return true;
}

}  // namespace mirelcore
