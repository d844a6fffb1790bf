#include "trace/trace_line.h"

#include <cstring>
#include <string>

namespace mirel {
namespace {

constexpr std::uint32_t ReplacementCharacter = 0xFFFD;

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

void TraceLine::Append(const char* utf8) {
    if (utf8 != nullptr) Append(std::string_view(utf8));
}

void TraceLine::Append(std::string_view utf8) {
    if (cut_) return;
    std::size_t count = utf8.size();
    if (count > Limit - length_) {
        // Keep what fits, but no part of a character.
        count = Limit - length_;
        while (count > 0 && IsContinuation(utf8[count])) --count;
        cut_ = true;
    }
    std::memcpy(bytes_ + length_, utf8.data(), count);
    length_ += count;
}

void TraceLine::Append(const char16_t* text) {
    if (text != nullptr) AppendUtf16(text, std::char_traits<char16_t>::length(text));
}

void TraceLine::Append(const wchar_t* text) {
    if (text != nullptr) AppendUtf16(text, std::char_traits<wchar_t>::length(text));
}

void TraceLine::Append(SystemError error) {
    Append("error ");
    Append(error.code);
}

void TraceLine::Append(Hresult result) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    const auto value = static_cast<std::uint32_t>(result.value);
    char text[10] = {'0', 'x'};
    for (int digit = 0; digit < 8; ++digit) text[2 + digit] = Hex[(value >> (28 - 4 * digit)) & 0xF];
    AppendWhole(text, sizeof text);
}

std::string_view TraceLine::Finish() {
    // Limit leaves room for both, so neither can overrun the buffer.
    if (cut_) {
        std::memcpy(bytes_ + length_, "...", 3);
        length_ += 3;
    }
    bytes_[length_++] = '\n';
    return std::string_view(bytes_, length_);
}

void TraceLine::AppendCodePoint(std::uint32_t code) {
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = ReplacementCharacter;
    char bytes[4];
    std::size_t count = 0;
    if (code < 0x80) {
        bytes[count++] = static_cast<char>(code);
    } else if (code < 0x800) {
        bytes[count++] = static_cast<char>(0xC0 | (code >> 6));
        bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes[count++] = static_cast<char>(0xE0 | (code >> 12));
        bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes[count++] = static_cast<char>(0xF0 | (code >> 18));
        bytes[count++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
    }
    AppendWhole(bytes, count);
}

void TraceLine::AppendUnsigned(std::uint64_t value) {
    char digits[20];
    std::size_t count = 0;
    do {
        digits[sizeof digits - ++count] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    AppendWhole(digits + sizeof digits - count, count);
}

void TraceLine::AppendByte(char byte) { AppendWhole(&byte, 1); }

void TraceLine::AppendWhole(const char* bytes, std::size_t count) {
    if (cut_) return;
    if (count > Limit - length_) {
        cut_ = true;
        return;
    }
    std::memcpy(bytes_ + length_, bytes, count);
    length_ += count;
}

}  // namespace mirel
