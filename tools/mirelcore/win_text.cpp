#include "win_text.h"

namespace mirelcore {

bool EnvironmentValue(const wchar_t* name, WideText& value) {
    DWORD room = MAX_PATH;
    for (;;) {
        value.Truncate(0);
        wchar_t* units = value.Extend(room);
        if (units == nullptr) return false;
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(name, units, room + 1);
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
        if (length <= room) {
            value.Truncate(length);
            return true;
        }
        room = length;
    }
}

WideText ThisModuleFolder() {
    WideText path;
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ThisModuleFolder), &self)) {
        return path;
    }
    for (DWORD room = MAX_PATH;; room *= 2) {
        path.Truncate(0);
        wchar_t* units = path.Extend(room);
        if (units == nullptr) return path;
        const DWORD length = GetModuleFileNameW(self, units, room);
        if (length == 0) {
            path.Truncate(0);
            return path;
        }
        if (length < room) {
            std::size_t folder = length;
            while (folder > 0 && units[folder - 1] != L'\\') --folder;
            path.Truncate(folder);
            return path;
        }
    }
}

bool ReadWholeFile(const wchar_t* path, Bytes& bytes) {
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    constexpr DWORD Chunk = 4096;
    bool ok = true;
    for (;;) {
        char* room = bytes.Extend(Chunk);
        DWORD read = 0;
        if (room == nullptr || !ReadFile(file, room, Chunk, &read, nullptr)) {
            ok = false;
            break;
        }
        bytes.Truncate(bytes.Size() - (Chunk - read));
        if (read == 0) break;
    }
    CloseHandle(file);
    return ok;
}

void AppendUtf8(WideText& text, const char* utf8, std::size_t count) {
    if (count == 0) return;
    const int length = static_cast<int>(count);
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8, length, nullptr, 0);
    if (units <= 0) return;
    if (wchar_t* room = text.Extend(static_cast<std::size_t>(units))) {
        MultiByteToWideChar(CP_UTF8, 0, utf8, length, room, units);
    }
}

void AppendUtf16(Bytes& bytes, const wchar_t* text) {
    if (*text == L'\0') return;
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return;
    if (char* room = bytes.Extend(static_cast<std::size_t>(size))) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, room, size, nullptr, nullptr);
        bytes.Truncate(bytes.Size() - 1);  // its NUL
    }
}

}  // namespace mirelcore
