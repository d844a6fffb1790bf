// Reading a whole file, piece by piece, as it stands while other processes may write it.
//
// Win32 alone, without the C++ library: the development component reads its config
// through this too.
#pragma once

#include <windows.h>

#include "platform/unique_any.h"

namespace mirel {

// Hands the bytes of the file at `path` to `take(piece, count)`, one piece at a time,
// until its end; `take` returns false to stop. The file is shared with every writer and
// remover, so a log can be read while it grows. False when the file cannot be opened or
// read, or `take` stopped.
template <typename Take>
bool ReadWholeFile(const wchar_t* path, Take&& take) {
    const UniqueFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    char piece[4096];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), piece, sizeof piece, &read, nullptr)) return false;
        if (read == 0) return true;
        if (!take(static_cast<const char*>(piece), read)) return false;
    }
}

}  // namespace mirel
