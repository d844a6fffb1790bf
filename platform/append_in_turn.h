// Appending to a file that several threads and processes write at once: the library's
// trace and the development tools' logs.
//
// Win32 alone, without the C++ library: the development component, which is built
// without it, writes its call log through this too.
#pragma once

#include <windows.h>

#include "platform/unique_any.h"

namespace mirel {

// Writes `size` bytes at the end of `file`, which must be open with FILE_READ_DATA (for
// the lock) and FILE_APPEND_DATA. Appending alone keeps lines whole on Windows, but not
// under Wine, where two handles' writes can land at the same offset. So every writer, in
// any thread or process, first locks one byte at 4 GiB - 1, far past any log's end (a
// locked region refuses reads, and the lines must stay readable meanwhile), and then
// writes at the end of the file as it is at that moment. A writer that cannot take the
// lock still writes. False when the lock or the whole write failed.
inline bool WriteInTurn(HANDLE file, const void* bytes, DWORD size) {
    OVERLAPPED turn = {};
    turn.Offset = 0xFFFFFFFF;
    const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn) != FALSE;
    OVERLAPPED atTheEnd = {};
    atTheEnd.Offset = 0xFFFFFFFF;  // both halves all ones: the end of the file
    atTheEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes, size, &written, &atTheEnd) != FALSE && written == size;
    if (locked) UnlockFileEx(file, 0, 1, 0, &turn);
    return locked && whole;
}

// Opens (creating it) the file at `path` as WriteInTurn needs it, shared with every
// other writer and reader; INVALID_HANDLE_VALUE when it cannot be opened.
inline HANDLE OpenForAppending(const wchar_t* path) {
    return CreateFileW(path, FILE_READ_DATA | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Opens the file at `path` for appending, writes in turn and closes it again.
inline bool AppendInTurn(const wchar_t* path, const void* bytes, DWORD size) {
    const UniqueFile file(OpenForAppending(path));
    return file.IsValid() && WriteInTurn(file.Get(), bytes, size);
}

}  // namespace mirel
