// Appending to a log that several threads and processes write at once.
//
// Win32 alone, without the C++ library: the development component, which is built
// without it, writes its call log through this too.
#pragma once

#include <windows.h>

namespace mirel::tools {

// Appends `size` bytes to the file at `path`, creating it, and closes it again at once.
// Wine does not make writes through several FILE_APPEND_DATA handles at once atomic
// (lines interleave and overwrite each other), so writers in any thread or process take
// turns: each holds a lock on one byte far past any content (a locked region refuses
// reads, and the lines must stay readable meanwhile) while it writes at the end.
// False when the file cannot be opened or written whole.
inline bool AppendInTurn(const wchar_t* path, const void* bytes, DWORD size) {
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED turn = {};
    turn.OffsetHigh = 0x40000000;
    bool ok = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn) != FALSE;
    if (ok) {
        const LARGE_INTEGER start = {};
        DWORD written = 0;
        ok = SetFilePointerEx(file, start, nullptr, FILE_END) && WriteFile(file, bytes, size, &written, nullptr) &&
             written == size;
        UnlockFileEx(file, 0, 1, 0, &turn);
    }
    CloseHandle(file);
    return ok;
}

}  // namespace mirel::tools
