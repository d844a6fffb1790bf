// mirel-url-sink ADDRESS | --register | --unregister | --help
//
// A stand-in browser, registered as the http/https handler: appends the address it was
// started with as one UTF-8 line to the file named by MIREL_URL_LOG, or to
// mirel-urls.log in the temporary folder, and registers and unregisters itself.
#include "tools/url-sink/registration.h"

#include "platform/append_in_turn.h"
#include "platform/unique_any.h"
#include "platform/wide_string.h"
#include "tools/common/utf8_string.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

constexpr char UsageText[] =
    "Usage: mirel-url-sink ADDRESS\n"
    "       mirel-url-sink --register | --unregister | --help\n"
    "\n"
    "A stand-in browser for developing add-on modules: records each address the\n"
    "shell asks it to open, one UTF-8 line each, in the file named by MIREL_URL_LOG\n"
    "or, with MIREL_URL_LOG unset or empty, in mirel-urls.log in the temporary\n"
    "folder (%TEMP%), and then says on stderr where.\n"
    "\n"
    "  --register    makes this program the http and https handler: for this user\n"
    "                (HKCU\\Software\\Classes) and, where this user may, for the\n"
    "                machine (HKLM\\Software\\Classes, the one Wine reads). The\n"
    "                handler it replaces is kept, for --unregister to put back.\n"
    "  --unregister  puts back what --register replaced, where this program is\n"
    "                still the handler; another program's handler is left alone.\n"
    "  -h, --help    shows this text and where this run would record.\n"
    "\n"
    "Under Wine both change the prefix the program runs in, and only that one.\n"
    "\n"
    "Exit status: 0 when done, 1 when the address could not be recorded or the\n"
    "registration not changed, 2 for a usage error.\n";

// The result of the write is not looked at, so a closed or missing stream does not change the exit
// status.
void Write(DWORD stream, const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void Say(DWORD stream, const std::wstring& line) {
    Write(stream, "mirel-url-sink: " + mirel::tools::ToUtf8(line) + "\n");
}

// Where the addresses go, and whether the caller named it.
struct LogPlace {
    std::wstring path;
    bool named;
};

// Reads the environment anew at each call, so Record and Help come to the same place under the
// same settings.
LogPlace LogPath() {
    const auto named = mirel::EnvironmentValue(L"MIREL_URL_LOG");
    // A variable set to nothing counts as not set.
    if (named && !named->empty()) return {*named, true};
    // The program's own folder only where the system names no temporary one.
    const std::wstring temporary = mirel::TemporaryFolder();
    // The file name is joined on directly, so either folder has to end with its backslash.
    return {(temporary.empty() ? mirel::ModuleFolder(nullptr) : temporary) + L"mirel-urls.log", false};
}

// Appends the address with its line feed in a single call, so the two are not separate writes that
// another run's line could come between.
int Record(const std::wstring& address) {
    const LogPlace log = LogPath();
    const std::string line = mirel::tools::ToUtf8(address) + "\n";
    if (!mirel::AppendInTurn(log.path.c_str(), line.data(), static_cast<DWORD>(line.size()))) {
        Say(STD_ERROR_HANDLE, L"cannot record in " + log.path + L" (error " + std::to_wstring(GetLastError()) + L")");
        return ExitFailed;
    }
    // Speaks up only for the default place; a caller who named the file already knows it.
    if (!log.named) Say(STD_ERROR_HANDLE, L"recorded in " + log.path + L" (MIREL_URL_LOG is unset)");
    return 0;
}

// The open command that starts this program with the address.
std::wstring OwnCommand() { return L"\"" + mirel::ModuleFilePath(nullptr) + L"\" \"%1\""; }

// Prints the lines whether or not the change was made, then turns `done` into the exit status.
int Report(const mirel::tools::HandlerChange& change) {
    for (const std::wstring& line : change.lines) Say(STD_OUTPUT_HANDLE, line);
    return change.done ? 0 : ExitFailed;
}

// Uses LogPath just as Record does, so the place shown is the one a run with this environment
// would write to.
int Help() {
    Write(STD_OUTPUT_HANDLE, UsageText);
    const LogPlace log = LogPath();
    Write(STD_OUTPUT_HANDLE, "\nThis run would record in " + mirel::tools::ToUtf8(log.path) +
                                 (log.named ? " (MIREL_URL_LOG).\n" : ".\n"));
    return 0;
}

}  // namespace

int main() {
    int argc = 0;
    const mirel::UniqueLocal<wchar_t**> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    // Exactly one argument is accepted. The open command puts quotes around %1, so an address with
    // spaces still arrives as one. None, several or an empty one all become the empty text and end
    // in the usage error.
    const std::wstring argument = argv.IsValid() && argc == 2 ? argv.Get()[1] : L"";
    if (argument.empty()) {
        Write(STD_ERROR_HANDLE, UsageText);
        return ExitUsage;
    }
    if (argument == L"--register") {
        // Registering and unregistering pass the same OwnCommand text, which is built from the
        // path of this program; moving the program changes it.
        const int status = Report(mirel::tools::RegisterUrlHandler(OwnCommand()));
        if (status == 0) Say(STD_OUTPUT_HANDLE, L"records in MIREL_URL_LOG, or else in " + LogPath().path);
        return status;
    }
    if (argument == L"--unregister") return Report(mirel::tools::UnregisterUrlHandler(OwnCommand()));
    if (argument == L"--help" || argument == L"-h") return Help();
    // Tested after the known options, so a mistyped option is refused and not recorded as an
    // address. The argument is not empty here, so its first character exists.
    if (argument[0] == L'-') {
        Say(STD_ERROR_HANDLE, L"unknown option " + argument + L"; run mirel-url-sink --help");
        return ExitUsage;
    }
    // Anything else is recorded as given, without a check that it is an http or https address.
    return Record(argument);
}
