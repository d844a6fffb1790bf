// mirel3th-host: loads mirel3th.dll the way an add-on module does (LoadLibraryW, then
// GetProcAddress by the undecorated names) and calls its exports in the order given on
// the command line, printing one UTF-8 line per call.
#include "platform/unique_any.h"
#include "platform/wide_string.h"
#include "tools/common/mirel3th_library.h"
#include "tools/common/utf8_string.h"
#include "trace/trace.h"

#include <windows.h>
#include <oleauto.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitMissing = 3;

enum class Command { Init, Report, Navigate, MirelNavigate, UserInfo };

struct CommandInfo {
    const wchar_t* name;
    Command command;
    size_t argumentCount;
    const char* exportName;
    const wchar_t* argumentNames;
};

constexpr CommandInfo Commands[] = {
    {L"init", Command::Init, 1, "Init", L"TEXT"},
    {L"report", Command::Report, 2, "ReportInfo", L"NAME DETAILS"},
    {L"navigate", Command::Navigate, 1, "NavigateUrl", L"URL"},
    {L"mirelnavigate", Command::MirelNavigate, 1, "NavigateMirelUrl", L"URL"},
    {L"userinfo", Command::UserInfo, 0, "GetUserInfo", L""},
};

constexpr wchar_t UsageText[] =
    L"Usage: mirel3th-host [--dll PATH] COMMAND [ARGS] [COMMAND [ARGS]]...\n"
    L"\n"
    L"Loads mirel3th.dll the way an add-on module does and calls its exports in the\n"
    L"order given, one line per call. The library loads mirelcore.dll from its own\n"
    L"folder: name with --dll a mirel3th.dll that has the component beside it, such\n"
    L"as a folder with copies of the kit's bin\\mirel3th.dll, dev\\mirelcore.dll and\n"
    L"dev\\mirelcore.json:\n"
    L"\n"
    L"  mirel3th-host --dll C:\\addon\\mirel3th.dll init \"12&34\" userinfo\n"
    L"\n"
    L"Without --dll it loads the mirel3th.dll beside this program. Either way it says\n"
    L"on stderr when no mirelcore.dll lies beside the library, and when the file\n"
    L"that MIREL3TH_TRACE names cannot be opened (the library itself tells only a\n"
    L"debugger, once).\n"
    L"\n"
    L"Commands:\n"
    L"  init TEXT             Init(TEXT); TEXT is the two ids as FIRST&SECOND\n"
    L"  userinfo              GetUserInfo: prints 1 and the JSON text, or 0\n"
    L"  navigate URL          NavigateUrl(URL): prints its result, 0 or 1\n"
    L"  mirelnavigate URL     NavigateMirelUrl(URL): prints its result, 0 or 1\n"
    L"  report NAME DETAILS   ReportInfo(NAME, DETAILS) to the report window\n"
    L"\n"
    L"Options:\n"
    L"  --dll PATH            load PATH instead of the mirel3th.dll beside this program\n"
    L"  -h, --help            show this text\n"
    L"\n"
    L"Example:\n"
    L"  mirel3th-host init \"12&34\" userinfo navigate https://example.test/a report Open x=1\n"
    L"\n"
    L"Exit status: 0 when every call was made, 2 for a usage error,\n"
    L"3 when the DLL or one of its exports is missing.\n";

// Written as bytes, so the console's code page cannot mangle the UTF-8.
void Write(FILE* stream, const std::wstring& text) {
    const std::string bytes = mirel::tools::ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

void PrintLine(const std::wstring& line) { Write(stdout, line + L"\n"); }

void PrintError(const std::wstring& message) { Write(stderr, L"mirel3th-host: " + message + L"\n"); }

int UsageError(const std::wstring& message) {
    PrintError(message);
    PrintError(L"run mirel3th-host --help for the commands");
    return ExitUsage;
}

struct Call {
    const CommandInfo* info;
    std::vector<std::wstring> arguments;
};

struct Options {
    bool help = false;
    std::wstring dllPath;  // empty: the mirel3th.dll beside this program
    std::vector<Call> calls;
};

const CommandInfo* FindCommand(const std::wstring& name) {
    for (const CommandInfo& info : Commands) {
        if (name == info.name) return &info;
    }
    return nullptr;
}

// Reads the whole command line before anything is loaded, so a typo late in the line
// stops the run before the first export is called. Returns an error text, empty on success.
std::wstring ParseOptions(const std::vector<std::wstring>& args, Options& options) {
    size_t next = 0;
    while (next < args.size() && args[next].rfind(L"-", 0) == 0) {
        const std::wstring& option = args[next++];
        if (option == L"-h" || option == L"--help") {
            options.help = true;
        } else if (option == L"--dll") {
            if (next == args.size()) return L"--dll needs a PATH";
            options.dllPath = args[next++];
        } else {
            return L"unknown option " + option;
        }
    }
    while (next < args.size()) {
        const std::wstring& name = args[next++];
        const CommandInfo* info = FindCommand(name);
        if (!info) return L"unknown command " + name;
        if (args.size() - next < info->argumentCount) {
            return name + L" needs " + info->argumentNames;
        }
        Call call{info, {}};
        for (size_t i = 0; i < info->argumentCount; ++i) call.arguments.push_back(args[next++]);
        options.calls.push_back(std::move(call));
    }
    return {};
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The library finds its component beside itself and, failing that, in the system's
// search order; without one, the calls that need it give 0 and say nothing. The host
// says so before the calls, and where the kit keeps the development component (its
// dev folder beside bin). It copies nothing: which component a library uses is the
// caller's choice.
void WarnWithoutComponent(const mirel::tools::Mirel3th& dll) {
    const std::wstring folder = mirel::ModuleFolder(dll.Module());
    if (folder.empty() || FileExists(folder + L"mirelcore.dll")) return;
    PrintError(L"no mirelcore.dll beside " + mirel::ModuleFilePath(dll.Module()) +
               L": the calls that need it look for it in the system's search order, and give 0 without it");
    const std::wstring kitComponent = mirel::ModuleFolder(nullptr) + L"..\\dev\\mirelcore.dll";
    if (FileExists(kitComponent)) {
        wchar_t full[MAX_PATH];
        const DWORD length = GetFullPathNameW(kitComponent.c_str(), MAX_PATH, full, nullptr);
        const std::wstring shown = length > 0 && length < MAX_PATH ? std::wstring(full, length) : kitComponent;
        PrintError(L"the kit's development component is " + shown + L": copy it and a mirelcore.json beside a "
                   L"mirel3th.dll and name that with --dll PATH (see --help)");
    } else {
        PrintError(L"copy a mirelcore.dll and its mirelcore.json beside the library, or name one that has them with "
                   L"--dll PATH (see --help)");
    }
}

// The library tells only a debugger, once, that the file MIREL3TH_TRACE names cannot be
// opened; the user of the command line reads it here, in the same words, before the
// calls run untraced.
void WarnOfUnopenableTrace() {
    const std::optional<std::wstring> path = mirel::EnvironmentValue(L"MIREL3TH_TRACE");
    if (!path || path->empty()) return;
    const mirel::UniqueFile file(mirel::OpenTraceFile(*path));
    if (file.IsValid()) return;
    mirel::TraceLine line;
    line.Append("mirel3th-host: ");
    mirel::AppendTrouble(line, mirel::TraceTrouble::CannotOpen, mirel::SystemError{GetLastError()}, *path);
    const std::string_view bytes = line.Finish();
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

std::wstring RunCall(const mirel::tools::Mirel3th& dll, const Call& call) {
    const std::wstring name = call.info->name;
    switch (call.info->command) {
    case Command::Init:
        dll.init(call.arguments[0].c_str());
        return name + L" " + call.arguments[0];
    case Command::Report:
        // ReportInfo has no result: whether a report window took the message is not known here.
        dll.reportInfo(call.arguments[0].c_str(), call.arguments[1].c_str());
        return name + L" called";
    case Command::Navigate:
        return name + L" " + std::to_wstring(dll.navigateUrl(call.arguments[0].c_str()));
    case Command::MirelNavigate:
        return name + L" " + std::to_wstring(dll.navigateMirelUrl(call.arguments[0].c_str()));
    case Command::UserInfo: {
        mirel::UniqueBstr info;
        const int result = dll.getUserInfo(info.Put());
        std::wstring line = name + L" " + std::to_wstring(result);
        if (result != 0) line += info.IsValid() ? L" " + mirel::BstrText(info.Get()) : L" (no string)";
        return line;
    }
    }
    return name;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Binary mode: lines end in "\n" alone, as scripts and tests reading the output expect.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    Options options;
    const std::wstring error = ParseOptions(args, options);
    if (!error.empty()) return UsageError(error);
    if (options.help) {
        Write(stdout, UsageText);
        return 0;
    }
    if (options.calls.empty()) {
        Write(stderr, UsageText);
        return ExitUsage;
    }

    const std::wstring dllPath = options.dllPath.empty() ? mirel::ModuleFolder(nullptr) + L"mirel3th.dll" : options.dllPath;
    const mirel::tools::Mirel3th dll(dllPath);
    if (!dll.IsLoaded()) {
        PrintError(L"cannot load " + dllPath + L" (error " + std::to_wstring(dll.LoadError()) + L")");
        return ExitMissing;
    }
    for (const Call& call : options.calls) {
        if (!dll.Exports(call.info->exportName)) {
            const std::string exportName = call.info->exportName;
            PrintError(dllPath + L" has no export " + std::wstring(exportName.begin(), exportName.end()));
            return ExitMissing;
        }
    }
    WarnWithoutComponent(dll);
    WarnOfUnopenableTrace();
    for (const Call& call : options.calls) PrintLine(RunCall(dll, call));
    return 0;
}
