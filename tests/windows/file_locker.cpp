// mirel_file_locker PATH NAME: another program that holds a byte-range lock on a file,
// as a backup tool or an editor may. It locks every byte of PATH (LockFileEx from offset
// 0, as far as a lock reaches), sets the event NAME-locked, and lets go once the event
// NAME-release is set, or after two minutes. Exit code 0 when it held the lock.
#include "platform/unique_any.h"

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const mirel::UniqueFile file(CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    OVERLAPPED everything = {};
    if (!file.IsValid() ||
        !LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &everything)) {
        return 3;
    }
    const std::wstring name = argv[2];
    const mirel::UniqueHandle locked(OpenEventW(EVENT_MODIFY_STATE, FALSE, (name + L"-locked").c_str()));
    const mirel::UniqueHandle release(OpenEventW(SYNCHRONIZE, FALSE, (name + L"-release").c_str()));
    if (!locked.IsValid() || !release.IsValid()) return 4;
    SetEvent(locked.Get());
    WaitForSingleObject(release.Get(), 120000);
    UnlockFileEx(file.Get(), 0, MAXDWORD, MAXDWORD, &everything);
    return 0;
}
