// mirel-report-monitor <firstId> [--count N] | --help
//
// Opens the report window for firstId, prints "ready", then one line per report received:
//   report wParam=1 dwData=0 cbData=40 text=actionname=Open&x=1
// until the window is closed, N reports have arrived, or the program is killed. The
// window takes WM_COPYDATA from programs of lower integrity too. Without a window it
// ends with 1 after saying why (and, under Wine, how to set the null graphics driver
// that makes windows without a display).
#include "platform/system_text.h"
#include "platform/unique_any.h"
#include "tools/common/report_window.h"
#include "tools/common/under_wine.h"
#include "tools/common/utf8_string.h"
#include "trace/trace_line.h"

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

// "error 1400 (Invalid window handle)": the code with the system's text for it, on one
// line as the trace writes it.
std::string SystemErrorText(DWORD code) {
    wchar_t text[512];
    mirel::TraceLine line;
    line.Append(mirel::SystemError{code}, mirel::SystemText(code, text));
    const std::string_view finished = line.Finish();
    return std::string(finished.substr(0, finished.size() - 1));  // without its line feed
}

// Why there is no report window and, under Wine, the usual cause and its cure: the
// graphics driver is chosen when the prefix's first program starts, so the setting
// takes effect once every program of the prefix has ended.
void SayWhyThereIsNoWindow(const mirel::tools::ReportWindow& window) {
    const std::string step = window.FailedStep() != nullptr ? window.FailedStep() : "?";
    PrintLine("error: could not create the report window: " + step + " failed" +
              (window.OpenError() == ERROR_SUCCESS ? " without an error code" : ": " + SystemErrorText(window.OpenError())));
    if (!mirel::tools::UnderWine()) return;
    PrintLine("Under Wine a window needs a display (an X server that DISPLAY names) or Wine's null graphics driver,");
    PrintLine("which needs none. To use the null driver in this Wine prefix, run from a shell, with its WINEPREFIX:");
    PrintLine("  wine reg add 'HKCU\\Software\\Wine\\Drivers' /v Graphics /d null /f");
    PrintLine("  wineserver -k");
    PrintLine("and start the monitor again (wineserver -k ends every program of the prefix).");
}

bool ReadInteger(const wchar_t* text, long& value) {
    wchar_t* end = nullptr;
    value = std::wcstol(text, &end, 10);
    return end != text && *end == L'\0';
}

constexpr char UsageText[] = "usage: mirel-report-monitor <firstId> [--count N]\n"
                             "       mirel-report-monitor --help\n";

constexpr char HelpText[] =
    "\n"
    "Opens the report window that mirel3th.dll reports to once Init gave it <firstId>,\n"
    "prints \"ready\", then one line for each report (WM_COPYDATA) it receives:\n"
    "  report wParam=1 dwData=0 cbData=40 text=actionname=Open&x=1\n"
    "until the window is closed, N reports have arrived (--count N), or the program\n"
    "is ended.\n"
    "\n"
    "The window takes WM_COPYDATA from programs of lower integrity too\n"
    "(ChangeWindowMessageFilterEx, MSGFLT_ALLOW): a monitor started as an\n"
    "administrator still hears an add-on that is not, which Windows' User Interface\n"
    "Privilege Isolation would otherwise keep from it.\n"
    "\n"
    "Exit status: 0 when done, 1 without a window (it says why), 2 for a usage error.\n";

void Write(DWORD stream, const char* text, size_t length) {
    DWORD written = 0;
    WriteFile(GetStdHandle(stream), text, static_cast<DWORD>(length), &written, nullptr);
}

int Usage() {
    Write(STD_ERROR_HANDLE, UsageText, sizeof UsageText - 1);
    return 2;
}

int Help() {
    Write(STD_OUTPUT_HANDLE, UsageText, sizeof UsageText - 1);
    Write(STD_OUTPUT_HANDLE, HelpText, sizeof HelpText - 1);
    return 0;
}

// User Interface Privilege Isolation drops messages from a process of lower integrity
// unless the window lets them through; an add-on that is not elevated would otherwise
// report into the void of an elevated monitor.
void AllowReportsFromLowerIntegrity(const mirel::tools::ReportWindow& window) {
    if (ChangeWindowMessageFilterEx(window.Window(), WM_COPYDATA, MSGFLT_ALLOW, nullptr)) return;
    PrintLine("warning: cannot let WM_COPYDATA through from programs of lower integrity: "
              "ChangeWindowMessageFilterEx failed: " +
              SystemErrorText(GetLastError()) + "; reports arrive only from programs as elevated as this one");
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
    const std::wstring first = argv.IsValid() && argc == 2 ? argv.Get()[1] : L"";
    if (first == L"--help" || first == L"-h") return Help();
    if (!argv.IsValid() || !ParseArguments(argc, argv.Get(), arguments)) return Usage();

    long received = 0;
    const mirel::UniqueEvent countReached(mirel::EventReset::Manual);
    mirel::tools::ReportWindow window(static_cast<int>(arguments.firstId), [&](const mirel::tools::Report& report) {
        PrintLine(Describe(report));
        if (++received == arguments.count) countReached.Set();
    });
    if (!window.IsOpen()) {
        SayWhyThereIsNoWindow(window);
        return 1;
    }
    AllowReportsFromLowerIntegrity(window);
    PrintLine("ready");
    // Ends on WM_CLOSE from outside, or when the count is reached (the window's
    // destructor then closes it).
    while (!window.WaitUntilClosed(0) && !countReached.Wait(50)) {
    }
    return 0;
}
