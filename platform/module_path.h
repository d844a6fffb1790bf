// Where a module's file lies: the path GetModuleFileNameW gives, read whole.
//
// Win32 and nothing else, so the development component, built without the C++ library,
// reads its folder this way too; wide_string.h has the std::wstring forms.
#pragma once

#include <windows.h>

#include <cstddef>

// The image base of the module being linked: a DLL's own, not its host's.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace mirel {

// The module that contains the calling code.
inline HMODULE ThisModule() { return reinterpret_cast<HMODULE>(&__ImageBase); }

// Beyond the longest path Windows can hand out; stops the loop if the call misbehaves.
constexpr DWORD LongestPath = 0x10000;

// Reads the path of `module`'s file (null: the program's) into the buffer that
// `room(units)` hands out for `units` units; the room may set `units` to the size it
// really gives, more or less, and gives null when it has none. A full buffer means the
// path was cut, so it asks for twice the room until the path fits.
// Returns the path's length in units; 0 when it cannot be had. When the room gives no
// more than the time before, the path stays cut in that buffer, and the result is its
// size.
template <typename Room>
DWORD ReadModulePath(HMODULE module, Room&& room) {
    DWORD given = 0;  // units of the last buffer, which holds a cut path
    for (DWORD asked = MAX_PATH;; asked = given * 2) {
        DWORD units = asked;
        wchar_t* buffer = room(units);
        if (buffer == nullptr || units <= given) return given;
        const DWORD length = GetModuleFileNameW(module, buffer, units);
        if (length == 0) return 0;
        if (length < units) return length;
        if (units >= LongestPath) return 0;
        given = units;
    }
}

// A room of one fixed buffer, whatever is asked, for ReadModulePath and
// ReadEnvironmentValue where nothing may allocate.
template <DWORD Capacity>
struct FixedRoom {
    wchar_t buffer[Capacity];
    wchar_t* operator()(DWORD& units) {
        units = Capacity;
        return buffer;
    }
};

// The export `name` of `module` as a function of type Fn; null when it has none. Through
// void*: a FARPROC is a function pointer of another type.
template <typename Fn>
Fn ProcAddress(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The units of `path` up to and including its last backslash; 0 when it has none.
inline std::size_t FolderLength(const wchar_t* path, std::size_t length) {
    while (length > 0 && path[length - 1] != L'\\') --length;
    return length;
}

}  // namespace mirel
