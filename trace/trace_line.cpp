#include "trace/trace_line.h"

#include <cstring>
#include <string>

namespace mirel {
namespace {

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Line breaks, tabs and spaces: where the system's texts may break a line.
bool IsBlank(wchar_t unit) { return unit <= L' '; }

bool IsDigit(wchar_t unit) { return unit >= L'0' && unit <= L'9'; }

// Units of a system text once its inserts are filled: more than a line holds, so a text
// cut here is cut in the line as well.
constexpr std::size_t FilledCapacity = TraceLine::Capacity;

// The system's text with its escapes read, into `filled`: an insert ("%1" to "%99",
// with or without a format, "%1!s!") becomes `subject` or, without one, goes with the
// blanks before it; "%0" ends the text; "%n", "%r" and "%t" are blanks; "%" before any
// other character stands for that character ("%%", "%.").
std::wstring_view FillInserts(std::wstring_view text, std::wstring_view subject, wchar_t (&filled)[FilledCapacity]) {
    std::size_t length = 0;
    const auto put = [&](wchar_t unit) {
        if (length < FilledCapacity) filled[length++] = unit;
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != L'%' || at + 1 == text.size()) {
            put(text[at]);
            continue;
        }
        const wchar_t escaped = text[++at];
        if (escaped == L'0') break;
        if (!IsDigit(escaped)) {
            put(escaped == L'n' || escaped == L'r' || escaped == L't' ? L' ' : escaped);
            continue;
        }
        if (at + 1 < text.size() && IsDigit(text[at + 1])) ++at;
        if (at + 1 < text.size() && text[at + 1] == L'!') {
            const std::size_t close = text.find(L'!', at + 2);
            at = close == std::wstring_view::npos ? text.size() : close;
        }
        if (subject.empty()) {
            while (length > 0 && IsBlank(filled[length - 1])) --length;
        } else {
            for (const wchar_t unit : subject) put(unit);
        }
    }
    return std::wstring_view(filled, length);
}

// The shell's own names for ShellExecuteW's results of 32 and below. 2, 3 and 11 are
// system error codes that the shell hands on.
const char* ShellErrorName(std::intptr_t value) {
    switch (value) {
        case 0: return "out of memory or resources";
        case 2: return "SE_ERR_FNF";
        case 3: return "SE_ERR_PNF";
        case 5: return "SE_ERR_ACCESSDENIED";
        case 8: return "SE_ERR_OOM";
        case 11: return "ERROR_BAD_FORMAT";
        case 26: return "SE_ERR_SHARE";
        case 27: return "SE_ERR_ASSOCINCOMPLETE";
        case 28: return "SE_ERR_DDETIMEOUT";
        case 29: return "SE_ERR_DDEFAIL";
        case 30: return "SE_ERR_DDEBUSY";
        case 31: return "SE_ERR_NOASSOC";
        case 32: return "SE_ERR_DLLNOTFOUND";
        default: return nullptr;
    }
}

// Machines a component may be built for, other than x86, by the names their tools use.
const char* MachineName(std::uint16_t machine) {
    switch (machine) {
        case 0x8664: return "a 64-bit (x64)";
        case 0xAA64: return "a 64-bit ARM (ARM64)";
        case 0x01C4: return "a 32-bit ARM (ARMv7)";
        case 0x0200: return "an Itanium (IA-64)";
        default: return nullptr;
    }
}

}  // namespace

const char* HresultName(std::int32_t value) {
    switch (static_cast<std::uint32_t>(value)) {
        case 0x00000000u: return "S_OK";
        case 0x00000001u: return "S_FALSE";
        case 0x80004001u: return "E_NOTIMPL";
        case 0x80004002u: return "E_NOINTERFACE";
        case 0x80004003u: return "E_POINTER";
        case 0x80004005u: return "E_FAIL";
        case 0x8000FFFFu: return "E_UNEXPECTED";
        case 0x80070005u: return "E_ACCESSDENIED";
        case 0x8007000Eu: return "E_OUTOFMEMORY";
        case 0x80070057u: return "E_INVALIDARG";
        default: return nullptr;
    }
}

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

void TraceLine::Append(SystemError error, std::wstring_view systemText) {
    Append("error ");
    Append(error.code);
    AppendAside(systemText, error.subject);
}

void TraceLine::Append(Hresult result, std::wstring_view systemText) {
    AppendHex(static_cast<std::uint32_t>(result.value));
    if (const char* name = HresultName(result.value)) {
        AppendAside(name);
    } else {
        AppendAside(systemText);
    }
}

void TraceLine::Append(ShellResult result) {
    Append(result.value);
    AppendAside(result.value > 32 ? "success" : ShellErrorName(result.value));
}

void TraceLine::Append(NamedCode code) {
    Append(code.code);
    AppendAside(code.name);
}

void TraceLine::Append(ImageKind kind) {
    if (!kind.isImage) {
        Append("no PE image at all");
        return;
    }
    const char* image = kind.isDll ? " DLL" : " program";
    if (kind.machine == 0x014C) {  // x86 after all: the loader found something else wrong
        Append("a 32-bit x86");
        Append(image);
        Append(" that the system cannot load: damaged or cut short");
        return;
    }
    if (const char* name = MachineName(kind.machine)) {
        Append(name);
        Append(image);
    } else {
        Append("a");
        Append(image);
        Append(" for the machine 0x");
        static constexpr char Hex[] = "0123456789ABCDEF";
        for (int shift = 12; shift >= 0; shift -= 4) AppendByte(Hex[(kind.machine >> shift) & 0xF]);
    }
    // The x64 case by itself, since that is the one met in practice.
    Append(kind.machine == 0x8664 ? "; mirel3th.dll loads only 32-bit components"
                                  : "; mirel3th.dll loads only 32-bit x86 components");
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

void TraceLine::AppendHex(std::uint32_t value) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    char text[10] = {'0', 'x'};
    for (int digit = 0; digit < 8; ++digit) text[2 + digit] = Hex[(value >> (28 - 4 * digit)) & 0xF];
    AppendWhole(text, sizeof text);
}

void TraceLine::AppendAside(std::wstring_view systemText, std::wstring_view subject) {
    wchar_t filled[FilledCapacity];
    const std::wstring_view text = FillInserts(systemText, subject, filled);
    // Without the blanks and periods at either end, each run of blanks one space.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && (IsBlank(text[end - 1]) || text[end - 1] == L'.')) --end;
    if (begin == end) return;
    Append(" (");
    for (std::size_t at = begin; at < end && !cut_;) {
        if (IsBlank(text[at])) {
            AppendByte(' ');
            while (IsBlank(text[at])) ++at;  // the text ends in no blank
            continue;
        }
        std::size_t run = at;
        while (run < end && !IsBlank(text[run])) ++run;
        AppendUtf16(text.data() + at, run - at);
        at = run;
    }
    Append(")");
}

void TraceLine::AppendAside(const char* text) {
    if (text == nullptr) return;
    Append(" (");
    Append(text);
    Append(")");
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
