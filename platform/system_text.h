// The system's own text for an error code, as FormatMessageW gives it: in US English
// where the system has that language, else in its own choice; several lines, a closing
// period, and its inserts ("%1") as they are (trace/trace_line.h fills or cuts them).
//
// Win32 and nothing else, into a buffer of the caller's: nothing here allocates, so the
// trace can say why while memory is exhausted.
#pragma once

#include <windows.h>

#include <string_view>

namespace mirel {

// Empty when the system has no text for `code`, or none that fits.
template <DWORD Capacity>
std::wstring_view SystemText(DWORD code, wchar_t (&text)[Capacity]) {
    constexpr DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                                  Capacity, nullptr);
    if (length == 0) length = FormatMessageW(flags, nullptr, code, 0, text, Capacity, nullptr);
    return std::wstring_view(text, length);
}

}  // namespace mirel
