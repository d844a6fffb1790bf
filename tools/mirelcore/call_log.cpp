#include "call_log.h"

#include <windows.h>

#include <vector>

namespace mirelcore {

namespace {

std::wstring LogPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(L"MIRELCORE_LOG", buffer.data(),
                                                     static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length);
    }
}

}  // namespace

void LogEvent(const std::string& line) {
    const std::wstring path = LogPath();
    if (path.empty()) return;
    // FILE_APPEND_DATA makes every write land at the end, even with other writers.
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace mirelcore
