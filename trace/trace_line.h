// One line of the trace, built in a fixed buffer: no heap, nothing thrown, so it can
// be written while memory is exhausted. What does not fit is cut at a character
// boundary and ends in "..."; the buffer is never overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/utf8.h"

namespace mirel {

// A system error code: "error 126", with the system's text after it in the trace
// (trace.h), "error 126 (Module not found)". `subject`, what the failed call was given
// (a path), fills the inserts of texts that have them: Windows' text for 193 is
// "%1 is not a valid Win32 application". Without a subject the inserts are cut.
struct SystemError {
    std::uint32_t code;
    std::wstring_view subject{};
};

// An HRESULT: "0x80004005 (E_FAIL)" for the common ones, else 0x%08X with the system's
// text after it in the trace (trace.h) where it has one.
struct Hresult {
    std::int32_t value;
};

// What ShellExecuteW returned: above 32 is success, "42 (success)"; else the shell's
// error, "31 (SE_ERR_NOASSOC)".
struct ShellResult {
    std::intptr_t value;
};

// A code with a short text of its own: "6 (expected ':' after the member key)"; a null
// text leaves the code bare.
struct NamedCode {
    std::int64_t code;
    const char* name;
};

// What a file that the system refused to load as an image is, from its headers:
// "no PE image at all", or the machine and kind of image it is, "a 64-bit (x64) DLL;
// mirel3th.dll loads only 32-bit components".
struct ImageKind {
    bool isImage;
    std::uint16_t machine;  // IMAGE_FILE_MACHINE_*, for an image
    bool isDll;
};

// The symbolic name of one of the common HRESULTs ("E_FAIL"); null for any other.
const char* HresultName(std::int32_t value);

class TraceLine {
public:
    // Bytes of one line, its line feed included.
    static constexpr std::size_t Capacity = 1024;

    TraceLine() = default;
    TraceLine(const TraceLine&) = delete;
    TraceLine& operator=(const TraceLine&) = delete;

    // UTF-8 (in practice ASCII) as it is; null appends nothing.
    void Append(const char* utf8);
    void Append(std::string_view utf8);
    // UTF-16 made UTF-8; a lone surrogate becomes U+FFFD. Wide units beyond 0xFFFF (as
    // wchar_t holds them off Windows) are taken as code points.
    void Append(const char16_t* text);
    void Append(std::u16string_view text) { AppendUtf16(text.data(), text.size()); }
    void Append(const wchar_t* text);
    void Append(std::wstring_view text) { AppendUtf16(text.data(), text.size()); }
    // A code and, in parentheses, the system's text for it: one line, without the
    // line breaks and the closing period the system ends its texts with, its inserts
    // ("%1", "%2!s!") filled with the error's subject or else cut with the blanks
    // before them. An empty text leaves the code bare. Only the trace (trace.h) looks
    // the texts up.
    void Append(SystemError error, std::wstring_view systemText);
    void Append(Hresult result, std::wstring_view systemText);
    void Append(ShellResult result);
    void Append(NamedCode code);
    void Append(ImageKind kind);

    // Decimal, with a "-" when negative.
    template <typename Integer,
              std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool> &&
                                   !std::is_same_v<Integer, char> && !std::is_same_v<Integer, wchar_t> &&
                                   !std::is_same_v<Integer, char16_t> && !std::is_same_v<Integer, char32_t>,
                               int> = 0>
    void Append(Integer value) {
        if constexpr (std::is_signed_v<Integer>) {
            if (value < 0) {
                AppendByte('-');
                // Through unsigned, so the most negative value has a magnitude too.
                AppendUnsigned(0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
                return;
            }
        }
        AppendUnsigned(static_cast<std::uint64_t>(value));
    }

    // Ends the line: its line feed, with "..." before it when something was cut. Call
    // once, after the last Append; the text is valid while this object lives.
    std::string_view Finish();

    bool WasCut() const { return cut_; }

private:
    // Room kept back for "...\n" so that a cut line can always be marked and ended.
    static constexpr std::size_t Reserve = 4;
    static constexpr std::size_t Limit = Capacity - Reserve;

    template <typename Unit>
    void AppendUtf16(const Unit* units, std::size_t count) {
        ForEachUtf8(units, count, [this](const Utf8Char& character) {
            AppendWhole(character.bytes, character.count);
            return !cut_;
        });
    }

    void AppendHex(std::uint32_t value);
    // " (text)", the text made one line and its inserts filled with `subject` (or cut);
    // nothing when that leaves it empty.
    void AppendAside(std::wstring_view text, std::wstring_view subject = {});
    void AppendAside(const char* text);
    void AppendUnsigned(std::uint64_t value);
    void AppendByte(char byte);
    // Appends all of `bytes` or, when they do not fit, cuts the line there.
    void AppendWhole(const char* bytes, std::size_t count);

    char bytes_[Capacity];
    std::size_t length_ = 0;
    bool cut_ = false;
};

}  // namespace mirel
