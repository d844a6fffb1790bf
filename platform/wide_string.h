// The std::wstring forms of the Win32 look-ups, and the one conversion between the
// wchar_t of Win32 and the char16_t of the portable code (both UTF-16 units on Windows).
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/module_path.h"

static_assert(sizeof(wchar_t) == 2, "wchar_t must be a UTF-16 unit, as on Windows");

namespace mirel {

// The whole path of `module`'s file (null: the program's); empty when it cannot be had.
// Never cut: a cut path would name another file.
inline std::wstring ModuleFilePath(HMODULE module) {
    std::wstring path;
    path.resize(ReadModulePath(module, [&path](DWORD& units) {
        path.resize(units);
        return &path[0];
    }));
    return path;
}

// The folder of `module`'s file, up to and including its last backslash; empty when the
// path has no backslash or cannot be had.
inline std::wstring ModuleFolder(HMODULE module) {
    std::wstring path = ModuleFilePath(module);
    path.resize(FolderLength(path.c_str(), path.size()));
    return path;
}

// The system's temporary folder, with its trailing backslash; empty when it names none.
inline std::wstring TemporaryFolder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return length > 0 && length <= MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

// The variable's value; none when it is unset.
inline std::optional<std::wstring> EnvironmentValue(const wchar_t* name) {
    std::wstring value;
    DWORD length = 0;
    const bool set = ReadEnvironmentValue(
        name,
        [&value](DWORD& units) {
            value.resize(units);
            return &value[0];
        },
        length);
    if (!set) return std::nullopt;
    value.resize(length);
    return value;
}

// All the units of an OLE Automation string, NULs too; null gives the empty text.
inline std::wstring BstrText(BSTR text) { return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// A text that a component hands out as an OLE Automation string, read as far as it
// goes: within its length prefix (SysStringLen), and there up to its first NUL, where
// the text ends. No unit past the prefix is read, also when no NUL follows it there;
// null gives the empty text.
inline std::u16string FromBstr(BSTR text) {
    std::u16string copy;
    if (text == nullptr) return copy;
    const UINT length = SysStringLen(text);
    for (UINT at = 0; at < length && text[at] != L'\0'; ++at) copy.push_back(static_cast<char16_t>(text[at]));
    return copy;
}

// The units of a NUL-terminated text up to its NUL; null gives the empty text.
inline std::u16string FromWide(const wchar_t* text) {
    std::u16string copy;
    if (text == nullptr) return copy;
    for (; *text != L'\0'; ++text) copy.push_back(static_cast<char16_t>(*text));
    return copy;
}

inline std::wstring ToWide(std::u16string_view text) {
    std::wstring copy;
    copy.reserve(text.size());
    for (char16_t unit : text) copy.push_back(static_cast<wchar_t>(unit));
    return copy;
}

}  // namespace mirel
