/*
 * Runs a command as a child under the debug API and gathers its exit code, its debug strings and
 * both output streams. The streams go to two temporary files whose handles the child inherits,
 * while the event loop takes one debug event at a time and answers each, since the child stands
 * still until ContinueDebugEvent. The files are read only after the loop, when the child has ended
 * or been terminated. If the process cannot be created, the result keeps its defaults, with
 * started false.
 */
#include "debugged_run.h"

#include <vector>

namespace mirel::test {

namespace {

// A file of the temporary folder that the child writes to and this process reads back.
class OutputFile {
public:
    explicit OutputFile(const std::wstring& path) : path_(path) {
        // The handle must be inheritable: CreateProcessW passes on only such handles, and without
        // it the child would have no usable stdout or stderr.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        handle_.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    HANDLE Get() const { return handle_.Get(); }
    // Closes this process's handle before reading, so Get() gives no usable handle afterwards.
    Lines Read() {
        handle_.Reset();
        return ReadLines(path_);
    }

private:
    std::wstring path_;
    UniqueFile handle_;
};

// The string the debuggee sent, read from its memory.
std::string DebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
    const size_t unit = info.fUnicode ? sizeof(wchar_t) : 1;
    std::vector<char> bytes(static_cast<size_t>(info.nDebugStringLength) * unit);
    SIZE_T read = 0;
    // An empty string is caught first because there is no buffer to read into; a failed read also
    // gives an empty string, so the event still adds an entry.
    if (bytes.empty() || !ReadProcessMemory(process, info.lpDebugStringData, bytes.data(), bytes.size(), &read)) return {};
    std::string text;
    if (info.fUnicode) {
        text = ToUtf8(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), read / sizeof(wchar_t)));
    } else {
        text.assign(bytes.data(), read);
    }
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

}  // namespace

DebuggedRun RunDebugged(const std::wstring& command) {
    DebuggedRun run;
    const TempFolder folder;
    OutputFile output(folder.File(L"stdout.txt"));
    OutputFile errors(folder.File(L"stderr.txt"));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output.Get();
    startup.hStdError = errors.Get();
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into its command line, so it gets a mutable copy.
    std::wstring line = command;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                        &startup, &info)) {
        return run;
    }
    run.started = true;
    const UniqueHandle process(info.hProcess);
    const UniqueHandle thread(info.hThread);
    for (bool ended = false; !ended;) {
        DEBUG_EVENT event{};
        // The wait starts anew for each event: a run ends here after 60 seconds without one.
        if (!WaitForDebugEvent(&event, 60000)) {
            TerminateProcess(process.Get(), STILL_ACTIVE);
            DebugActiveProcessStop(info.dwProcessId);
            // No exit event is taken on this path, so the code is set by hand.
            run.exitCode = STILL_ACTIVE;
            break;
        }
        DWORD answer = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case OUTPUT_DEBUG_STRING_EVENT:
                run.debugOutput.push_back(DebugString(process.Get(), event.u.DebugString));
                break;
            case EXCEPTION_DEBUG_EVENT:
                // The loader's breakpoint at the start is the debugger's; the rest are the program's.
                if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                    // Answered as not handled, the exception goes on to the program's own
                    // handlers; DBG_CONTINUE would swallow it.
                    answer = DBG_EXCEPTION_NOT_HANDLED;
                }
                break;
            // The debugger owns the file handle that comes with this event and with each DLL load;
            // left open, they would pile up in this process.
            case CREATE_PROCESS_DEBUG_EVENT: CloseHandle(event.u.CreateProcessInfo.hFile); break;
            case LOAD_DLL_DEBUG_EVENT: CloseHandle(event.u.LoadDll.hFile); break;
            case EXIT_PROCESS_DEBUG_EVENT:
                run.exitCode = event.u.ExitProcess.dwExitCode;
                // Only the loop condition looks at this, so the exit event is still continued
                // below and the child can finish.
                ended = true;
                break;
            default: break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
    }
    run.output = output.Read();
    run.errors = errors.Read();
    return run;
}

}  // namespace mirel::test
