// mirel-url-sink ADDRESS | --address ADDRESS... | --register [--machine] [--as-on-windows]
//                | --unregister | --help
//
// A stand-in browser, registered as the http/https handler: appends the address it was
// started with as one UTF-8 line to the file named by MIREL_URL_LOG, or to
// mirel-urls.log in the temporary folder, and registers and unregisters itself.
#include "tools/url-sink/registration.h"
#include "tools/url-sink/user_choice.h"

#include "platform/append_in_turn.h"
#include "platform/unique_any.h"
#include "platform/wide_string.h"
#include "tools/common/under_wine.h"
#include "tools/common/utf8_string.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <optional>
#include <string>

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitChosenElsewhere = 3;

constexpr wchar_t AddressOption[] = L"--address";

constexpr char UsageText[] =
    "Usage: mirel-url-sink ADDRESS\n"
    "       mirel-url-sink --address ADDRESS...\n"
    "       mirel-url-sink --register [--machine] [--as-on-windows]\n"
    "       mirel-url-sink --unregister | --help\n"
    "\n"
    "A stand-in browser for developing add-on modules: records each address the\n"
    "shell asks it to open, one UTF-8 line each, in the file named by MIREL_URL_LOG\n"
    "or, with MIREL_URL_LOG unset or empty, in mirel-urls.log in the temporary\n"
    "folder (%TEMP%), and then says on stderr where.\n"
    "\n"
    "  --address     takes the whole rest of the command line as the one address,\n"
    "                quotes and all, so that no address can add arguments: the form\n"
    "                of the open command that --register writes.\n"
    "  --register    offers this program as a browser this user can choose (HKCU:\n"
    "                the ProgId mirel3th.UrlSink, Capabilities for http and https,\n"
    "                an entry under RegisteredApplications) and makes it this user's\n"
    "                http and https handler (HKCU\\Software\\Classes). Windows 8 and\n"
    "                later open addresses with the program chosen in Settings,\n"
    "                Default apps (UserChoice): when that is another program,\n"
    "                --register says so and how to choose the sink, and ends with 3.\n"
    "                Under Wine, which reads the machine's handlers alone, it makes\n"
    "                it the machine's handler too (HKLM\\Software\\Classes).\n"
    "  --machine     with --register: the machine's handler too, for every user\n"
    "                (HKLM; on Windows, as an administrator).\n"
    "  --as-on-windows  with --register under Wine: HKLM only with --machine, as on\n"
    "                Windows, to try a Windows registration in a Wine prefix.\n"
    "  --unregister  undoes what --register changed, as it wrote it down, and leaves\n"
    "                alone what was changed since.\n"
    "  -h, --help    shows this text and where this run would record.\n"
    "\n"
    "Under Wine all of them change the prefix the program runs in, and only that one.\n"
    "\n"
    "Exit status: 0 when done, 1 when the address could not be recorded or the\n"
    "registration not changed, 2 for a usage error, 3 when registered while this\n"
    "user's choice for http or https is another program.\n";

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

bool Blank(wchar_t unit) { return unit == L' ' || unit == L'\t'; }

// The rest of the command line after --address when that is the first argument,
// exactly as the shell put the address into the open command: a `"` in the address
// then ends nothing. None for any other command line.
std::optional<std::wstring> AddressAfterOption(const wchar_t* commandLine) {
    const wchar_t* at = commandLine;
    // The program's name, as CommandLineToArgvW reads it: quoted, or up to a blank.
    if (*at == L'"') {
        for (++at; *at != L'\0' && *at != L'"'; ++at) {
        }
        if (*at == L'"') ++at;
    } else {
        while (*at != L'\0' && !Blank(*at)) ++at;
    }
    while (Blank(*at)) ++at;
    const size_t optionLength = std::wcslen(AddressOption);
    if (std::wcsncmp(at, AddressOption, optionLength) != 0) return std::nullopt;
    at += optionLength;
    if (*at != L'\0' && !Blank(*at)) return std::nullopt;
    while (Blank(*at)) ++at;
    return std::wstring(at);
}

// The open command that starts this program with the address.
std::wstring OwnCommand() {
    return L"\"" + mirel::ModuleFilePath(nullptr) + L"\" " + AddressOption + L" %1";
}

// Prints the lines whether or not the change was made, then turns `done` into the exit status.
int Report(const mirel::tools::HandlerChange& change) {
    for (const std::wstring& line : change.lines) Say(STD_OUTPUT_HANDLE, line);
    return change.done ? 0 : ExitFailed;
}

bool IsSink(const std::wstring& progId) { return _wcsicmp(progId.c_str(), mirel::tools::SinkProgId) == 0; }

// Says, for each scheme whose addresses Windows opens with another program that the
// user chose, that they go there, and how to choose the sink instead. True when one does.
bool SayWhereChoicesSend() {
    bool elsewhere = false;
    for (const wchar_t* scheme : mirel::tools::UrlSchemes) {
        const std::optional<std::wstring> progId = mirel::tools::UserChoiceProgId(scheme);
        // The scheme's own class names the open command that --register wrote (Wine
        // names it so in every new prefix).
        if (!progId || _wcsicmp(progId->c_str(), scheme) == 0) continue;
        if (IsSink(*progId)) {
            Say(STD_OUTPUT_HANDLE, std::wstring(L"this user's choice for ") + scheme + L" (UserChoice) is the sink already");
            continue;
        }
        Say(STD_OUTPUT_HANDLE, std::wstring(L"this user's choice for ") + scheme + L" (UserChoice) is another program, " +
                                   *progId + L": Windows opens " + scheme +
                                   L" addresses there, passport and session id included, not in the sink");
        elsewhere = true;
    }
    if (elsewhere) {
        Say(STD_OUTPUT_HANDLE, std::wstring(L"to choose the sink: Settings, Apps, Default apps (start ms-settings:defaultapps), "
                                            L"then \"") +
                                   mirel::tools::SinkName + L"\" as the web browser, or for HTTP and HTTPS by link type");
        Say(STD_OUTPUT_HANDLE, L"to go back: choose the previous browser there again, then run mirel-url-sink --unregister");
    }
    return elsewhere;
}

// Says where the user's choice still names the sink, which is gone once unregistered.
void SayWhereChoicesNameTheSink() {
    for (const wchar_t* scheme : mirel::tools::UrlSchemes) {
        const std::optional<std::wstring> progId = mirel::tools::UserChoiceProgId(scheme);
        if (!progId || !IsSink(*progId)) continue;
        Say(STD_OUTPUT_HANDLE, std::wstring(L"this user's choice for ") + scheme +
                                   L" (UserChoice) still names the sink: choose another browser in Settings, Apps, "
                                   L"Default apps (start ms-settings:defaultapps)");
    }
}

struct RegisterOptions {
    bool machine = false;
    bool asOnWindows = false;
};

// The options after --register; the first one it does not know, if any.
std::optional<std::wstring> ReadRegisterOptions(int argc, wchar_t** argv, RegisterOptions& options) {
    for (int i = 2; i < argc; ++i) {
        const std::wstring option = argv[i];
        if (option == L"--machine") {
            options.machine = true;
        } else if (option == L"--as-on-windows") {
            options.asOnWindows = true;
        } else {
            return option;
        }
    }
    return std::nullopt;
}

int Register(const RegisterOptions& options) {
    const bool machine = options.machine || (mirel::tools::UnderWine() && !options.asOnWindows);
    int status = Report(mirel::tools::RegisterUrlHandler(OwnCommand(), machine));
    if (!machine) {
        Say(STD_OUTPUT_HANDLE, L"HKLM left alone: its handlers are every user's (--machine writes them too, "
                               L"as an administrator)");
    }
    if (SayWhereChoicesSend() && status == 0) status = ExitChosenElsewhere;
    if (status != ExitFailed) Say(STD_OUTPUT_HANDLE, L"records in MIREL_URL_LOG, or else in " + LogPath().path);
    return status;
}

int Unregister() {
    const int status = Report(mirel::tools::UnregisterUrlHandler());
    SayWhereChoicesNameTheSink();
    return status;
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

int UsageError(const std::wstring& argument) {
    Say(STD_ERROR_HANDLE, L"unknown option " + argument + L"; run mirel-url-sink --help");
    return ExitUsage;
}

}  // namespace

int main() {
    if (const std::optional<std::wstring> address = AddressAfterOption(GetCommandLineW())) {
        if (address->empty()) {
            Write(STD_ERROR_HANDLE, UsageText);
            return ExitUsage;
        }
        return Record(*address);
    }
    int argc = 0;
    const mirel::UniqueLocal<wchar_t**> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    const std::wstring argument = argv.IsValid() && argc >= 2 ? argv.Get()[1] : L"";
    if (argument.empty()) {
        Write(STD_ERROR_HANDLE, UsageText);
        return ExitUsage;
    }
    if (argument == L"--register") {
        RegisterOptions options;
        if (const std::optional<std::wstring> unknown = ReadRegisterOptions(argc, argv.Get(), options)) {
            return UsageError(*unknown);
        }
        return Register(options);
    }
    if (argc > 2) {
        Say(STD_ERROR_HANDLE, std::to_wstring(argc - 1) + L" arguments where one is expected; run mirel-url-sink --help");
        return ExitUsage;
    }
    if (argument == L"--unregister") return Unregister();
    if (argument == L"--help" || argument == L"-h") return Help();
    if (argument[0] == L'-') return UsageError(argument);
    return Record(argument);
}
