// mirel-report-monitor <firstId> [--count N]
//
// Opens the report window for firstId, prints "ready", then one line per report received:
//   report wParam=1 dwData=0 cbData=40 text=actionname=Open&x=1
// until the window is closed, N reports have arrived, or the program is killed.
#include "platform/unique_any.h"
#include "tools/common/report_window.h"
#include "tools/common/utf8_string.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

// Straight to the handle, flushed with every line, with no CRLF translation, so a
// reading process sees each line the moment it is written.
void PrintLine(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Describe(const mirel::tools::Report& report) {
    return "report wParam=" + std::to_string(report.wParam) + " dwData=" + std::to_string(report.dwData) +
           " cbData=" + std::to_string(report.cbData) + " text=" + mirel::tools::ToUtf8(report.text);
}

bool ReadInteger(const wchar_t* text, long& value) {
    wchar_t* end = nullptr;
    value = std::wcstol(text, &end, 10);
    return end != text && *end == L'\0';
}

int Usage() {
    const char usage[] = "usage: mirel-report-monitor <firstId> [--count N]\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), usage, sizeof usage - 1, &written, nullptr);
    return 2;
}

struct Arguments {
    long firstId = 0;
    long count = 0;  // 0: no limit
};

bool ParseArguments(int argc, wchar_t** argv, Arguments& arguments) {
    if (argc < 2 || !ReadInteger(argv[1], arguments.firstId)) return false;
    for (int i = 2; i < argc; ++i) {
        if (std::wstring(argv[i]) == L"--count" && i + 1 < argc && ReadInteger(argv[i + 1], arguments.count) &&
            arguments.count > 0) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main() {
    int argc = 0;
    const mirel::UniqueLocal<wchar_t**> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    Arguments arguments;
    if (!argv.IsValid() || !ParseArguments(argc, argv.Get(), arguments)) return Usage();

    long received = 0;
    const mirel::UniqueEvent countReached(mirel::EventReset::Manual);
    mirel::tools::ReportWindow window(static_cast<int>(arguments.firstId), [&](const mirel::tools::Report& report) {
        PrintLine(Describe(report));
        if (++received == arguments.count) countReached.Set();
    });
    if (!window.IsOpen()) {
        PrintLine("error: could not create the report window");
        return 1;
    }
    PrintLine("ready");
    // Ends on WM_CLOSE from outside, or when the count is reached (the window's
    // destructor then closes it).
    while (!window.WaitUntilClosed(0) && !countReached.Wait(50)) {
    }
    return 0;
}
