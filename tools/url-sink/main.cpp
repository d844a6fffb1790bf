// mirel-url-sink <address>
//
// Registered as the prefix's http/https handler in place of a browser: appends the address
// it was started with as one UTF-8 line to the file named by MIREL_URL_LOG, or to urls.log
// beside this program.
#include "platform/unique_any.h"
#include "platform/wide_string.h"
#include "trace/append_in_turn.h"
#include "utf8.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::wstring LogPath() {
    return mirel::EnvironmentValue(L"MIREL_URL_LOG").value_or(mirel::ModuleFolder(nullptr) + L"urls.log");
}

}  // namespace

int main() {
    int argc = 0;
    const mirel::UniqueLocal<wchar_t**> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv.IsValid() || argc != 2) {
        const char usage[] = "usage: mirel-url-sink <address>\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), usage, sizeof usage - 1, &written, nullptr);
        return 2;
    }
    const std::string line = mirel::tools::ToUtf8(argv.Get()[1]) + "\n";
    return mirel::AppendInTurn(LogPath().c_str(), line.data(), static_cast<DWORD>(line.size())) ? 0 : 1;
}
