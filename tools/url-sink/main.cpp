// mirel-url-sink <address>
//
// Registered as the prefix's http/https handler in place of a browser: appends the address
// it was started with as one UTF-8 line to the file named by MIREL_URL_LOG, or to urls.log
// beside this program.
#include "utf8.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::wstring ProgramFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            return path.substr(0, path.find_last_of(L'\\') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring LogPath() {
    const DWORD length = GetEnvironmentVariableW(L"MIREL_URL_LOG", nullptr, 0);
    if (length == 0) return ProgramFolder() + L"urls.log";
    std::wstring path(length, L'\0');
    path.resize(GetEnvironmentVariableW(L"MIREL_URL_LOG", path.data(), length));
    return path;
}

bool AppendLine(const std::wstring& path, const std::wstring& line) {
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const std::string text = mirel::tools::ToUtf8(line) + "\n";
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    return ok;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 2) {
        LocalFree(argv);
        const char usage[] = "usage: mirel-url-sink <address>\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), usage, sizeof usage - 1, &written, nullptr);
        return 2;
    }
    const std::wstring address = argv[1];
    LocalFree(argv);
    return AppendLine(LogPath(), address) ? 0 : 1;
}
