// Appending to a file that several threads and processes write at once: the library's
// trace and the development tools' logs.
//
// Win32 alone, without the C++ library: the development component, which is built
// without it, writes its call log through this too.
#pragma once

#include <windows.h>

#include "platform/unique_any.h"

namespace mirel {

// What became of a line written in turn.
enum class TurnResult {
    Written,     // whole, at the end
    NotWritten,  // the write failed or was cut short: GetLastError says why
    NoTurn,      // the turn did not come in time (see WriteInTurnWithin): nothing written
};

namespace detail {

// The lock that every writer takes: one byte at 4 GiB - 1, far past any log's end (a
// locked region refuses reads, and the lines must stay readable meanwhile).
inline OVERLAPPED TurnByte() {
    OVERLAPPED turn = {};
    turn.Offset = 0xFFFFFFFF;
    return turn;
}

// Writes at the end of the file as it is at that moment, then gives the turn back.
inline TurnResult WriteAtTheEnd(HANDLE file, const void* bytes, DWORD size, bool locked, OVERLAPPED& turn) {
    OVERLAPPED atTheEnd = {};
    atTheEnd.Offset = 0xFFFFFFFF;  // both halves all ones: the end of the file
    atTheEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    const bool wrote = WriteFile(file, bytes, size, &written, &atTheEnd) != FALSE;
    const DWORD error = wrote ? ERROR_SUCCESS : GetLastError();
    if (locked) UnlockFileEx(file, 0, 1, 0, &turn);
    if (wrote && written == size) return TurnResult::Written;
    SetLastError(wrote ? ERROR_WRITE_FAULT : error);
    return TurnResult::NotWritten;
}

}  // namespace detail

// Writes `size` bytes at the end of `file`, which must be open with FILE_READ_DATA (for
// the lock) and FILE_APPEND_DATA. Appending alone keeps lines whole on Windows, but not
// under Wine, where two handles' writes can land at the same offset. So every writer, in
// any thread or process, first takes the lock on the turn byte, waiting for it as long
// as it takes, and then writes at the end of the file. A writer that cannot take the lock
// at all (a file that knows no locks) still writes. False when the lock or the whole
// write failed.
inline bool WriteInTurn(HANDLE file, const void* bytes, DWORD size) {
    OVERLAPPED turn = detail::TurnByte();
    const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn) != FALSE;
    return detail::WriteAtTheEnd(file, bytes, size, locked, turn) == TurnResult::Written && locked;
}

// The turn of the writers of one file that wait for it in order, each for a moment
// only (WriteInTurnWithin): a mutex named for the file's identity (volume and file
// index), so every handle of the file, in any process of the session, finds the same.
// Null when the file has no identity to name it by.
inline HANDLE OpenTurnOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION identity;
    if (!GetFileInformationByHandle(file, &identity)) return nullptr;
    wchar_t name[] = L"Local\\mirel-turn-vvvvvvvv-hhhhhhhhllllllll";
    const DWORD parts[] = {identity.dwVolumeSerialNumber, identity.nFileIndexHigh, identity.nFileIndexLow};
    wchar_t* digit = name + 17;
    for (const DWORD part : parts) {
        for (int shift = 28; shift >= 0; shift -= 4) *digit++ = L"0123456789ABCDEF"[(part >> shift) & 0xF];
        if (*digit == L'-') ++digit;
    }
    return CreateMutexW(nullptr, FALSE, name);
}

// How long WriteInTurnWithin waits while no line goes out: for the writers queued
// before it on the file's turn, which hold it for a line each (twice `queueMs` at
// most), and then, holding the turn, for the lock on the turn byte, which only a
// program that does not queue (one that locks a range of the file itself) keeps from it.
struct TurnPatience {
    DWORD queueMs;
    DWORD lockMs;
};

// As WriteInTurn, but waits for the turn only while it comes. The writers of the file
// that have its `turn` (OpenTurnOf; may be null) queue for that first, and then take the
// lock on the turn byte for microseconds each, the file growing meanwhile. Once they
// have waited as long as `patience` allows with no line gone out, they give up and write
// nothing (NoTurn).
inline TurnResult WriteInTurnWithin(HANDLE file, HANDLE turn, const void* bytes, DWORD size, TurnPatience patience) {
    // True when another writer's line went out since the last look (the first look, made
    // only once a writer has to wait, counts as none): the turn is moving.
    LARGE_INTEGER length = {}, grown;
    bool looked = false;
    const auto moved = [&] {
        if (!GetFileSizeEx(file, &grown)) grown.QuadPart = 0;
        const bool grew = looked && grown.QuadPart != length.QuadPart;
        length = grown;
        looked = true;
        return grew;
    };
    if (turn != nullptr) {
        for (;;) {
            const DWORD waited = WaitForSingleObject(turn, patience.queueMs);
            if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) break;  // an ended writer's turn is free
            if (waited != WAIT_TIMEOUT) {
                turn = nullptr;  // no turn to be had: the byte lock alone
                break;
            }
            // The first wait that runs out takes the file's length, a later one gives up
            // when it has not grown since.
            const bool sinceALook = looked;
            if (!moved() && sinceALook) {
                SetLastError(ERROR_LOCK_VIOLATION);
                return TurnResult::NoTurn;
            }
        }
    }
    struct Leave {
        HANDLE turn;
        ~Leave() {
            if (turn != nullptr) ReleaseMutex(turn);
        }
    } const leave{turn};

    OVERLAPPED lock = detail::TurnByte();
    LARGE_INTEGER frequency, since, now;
    for (bool first = true;; first = false) {
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &lock)) {
            return detail::WriteAtTheEnd(file, bytes, size, true, lock);
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION) return detail::WriteAtTheEnd(file, bytes, size, false, lock);
        QueryPerformanceCounter(&now);
        if (first) {
            QueryPerformanceFrequency(&frequency);
            since = now;
            looked = false;  // the lock's wait counts from here
            moved();
        } else if (moved()) {
            since = now;  // a writer without the turn, such as an older one
        } else if ((now.QuadPart - since.QuadPart) * 1000 >= static_cast<LONGLONG>(patience.lockMs) * frequency.QuadPart) {
            SetLastError(ERROR_LOCK_VIOLATION);
            return TurnResult::NoTurn;
        }
        Sleep(1);
    }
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
