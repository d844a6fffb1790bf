#include "trace/trace.h"

#include "platform/append_in_turn.h"
#include "platform/environment.h"
#include "platform/image_headers.h"
#include "platform/module_path.h"
#include "platform/system_text.h"

namespace mirel {
namespace {

constexpr wchar_t TraceVariable[] = L"MIREL3TH_TRACE";

// Units of the file name, its NUL included; a longer name leaves tracing off, as one
// that cannot be opened. 2 KiB of UTF-16 on the stack for the length of the
// constructor, not the whole call.
constexpr DWORD NameCapacity = 1024;

// How long a line waits while no other line goes out: in the queue of the file's
// writers, which hold the turn for a line each (long enough for a writer that the
// system keeps from running a while), and then for the lock, which only another
// program that locks the file itself keeps from a writer that has the turn. Past either
// the line is dropped.
constexpr TurnPatience Patience = {125, 10};

// The one state of the trace that outlives a call: the troubles this process has been
// told of, a bit each, so that a host that calls thousands of times with a broken trace
// fills no debugger's output with the same line. It belongs to the loaded library, which
// says a trouble again after it is loaded anew.
LONG troublesSaid = 0;

// Units of a module path in a line; a longer one is cut with the line.
constexpr DWORD PathCapacity = 512;

// Units of the system's text for a code; a longer one is left out.
constexpr DWORD MessageCapacity = 512;

// "2026-12-23T17:41:03.120Z", in UTC so that the lines of hosts in other time zones
// line up.
void AppendTime(TraceLine& line) {
    SYSTEMTIME now;
    GetSystemTime(&now);
    const struct {
        unsigned value;
        int digits;
        char after;
    } fields[] = {{now.wYear, 4, '-'},   {now.wMonth, 2, '-'},  {now.wDay, 2, 'T'},         {now.wHour, 2, ':'},
                  {now.wMinute, 2, ':'}, {now.wSecond, 2, '.'}, {now.wMilliseconds, 3, 'Z'}};
    char text[24];
    int at = 0;
    for (const auto& field : fields) {
        unsigned value = field.value;
        for (int digit = field.digits - 1; digit >= 0; --digit, value /= 10) {
            text[at + digit] = static_cast<char>('0' + value % 10);
        }
        at += field.digits;
        text[at++] = field.after;
    }
    line.Append(std::string_view(text, sizeof text));
}

}  // namespace

void Append(TraceLine& line, SystemError error) {
    wchar_t text[MessageCapacity];
    line.Append(error, SystemText(error.code, text));
}

// A failure of the Win32 facility carries a system error code; other failures may have
// texts of their own. Success codes other than S_OK and S_FALSE are the component's
// own: the system's text for the same number would be another code's.
void Append(TraceLine& line, Hresult result) {
    const auto value = static_cast<DWORD>(result.value);
    wchar_t text[MessageCapacity];
    std::wstring_view systemText;
    if (HresultName(result.value) == nullptr && FAILED(result.value)) {
        systemText = SystemText(HRESULT_FACILITY(value) == FACILITY_WIN32 ? HRESULT_CODE(value) : value, text);
    }
    line.Append(result, systemText);
}

void Append(TraceLine& line, ModulePath path) {
    FixedRoom<PathCapacity> name;
    const DWORD length = ReadModulePath(path.module, name);
    if (length == 0) {
        line.Append("(path unknown: ");
        Append(line, SystemError{GetLastError()});
        line.Append(")");
        return;
    }
    line.Append(std::wstring_view(name.buffer, length));
    if (length >= PathCapacity) line.Append("...");  // the system cut it to fit
}

void Append(TraceLine& line, RefusedImage refused) {
    if (refused.error != ERROR_BAD_EXE_FORMAT) return;
    const ImageHeaders headers = ReadImageHeaders(refused.path);
    if (headers.found == ImageHeaders::Found::Nothing) return;
    line.Append(": the file is ");
    line.Append(ImageKind{headers.found == ImageHeaders::Found::Image, headers.machine,
                          (headers.characteristics & IMAGE_FILE_DLL) != 0});
}

void AppendTrouble(TraceLine& line, TraceTrouble trouble, SystemError error, std::wstring_view path) {
    switch (trouble) {
        case TraceTrouble::CannotOpen:
            line.Append("no trace: the file that MIREL3TH_TRACE names cannot be opened: ");
            break;
        case TraceTrouble::NoTurn:
            line.Append("trace lines dropped: the file that MIREL3TH_TRACE names stayed locked for ");
            line.Append(Patience.lockMs);
            line.Append(" ms, by another program: ");
            break;
        case TraceTrouble::CannotWrite:
            line.Append("trace lines dropped: the file that MIREL3TH_TRACE names cannot be written: ");
            break;
    }
    Append(line, error);
    line.Append(": ");
    line.Append(path);
}

HANDLE OpenTraceFile(std::wstring_view path) {
    FixedRoom<NameCapacity> name;
    if (path.size() >= NameCapacity) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    for (std::size_t at = 0; at < path.size(); ++at) name.buffer[at] = path[at];
    name.buffer[path.size()] = L'\0';
    return OpenForAppending(name.buffer);
}

Trace::Trace(const char* exportName, TraceWriter writer) noexcept : exportName_(exportName), writer_(writer) {
    const KeptLastError kept;
    FixedRoom<NameCapacity> name;
    DWORD length = 0;
    if (!ReadEnvironmentValue(TraceVariable, name, length)) {
        // Set, but longer than the room: a path no plain Win32 call opens either.
        if (GetEnvironmentVariableW(TraceVariable, nullptr, 0) != 0) Say(TraceTrouble::CannotOpen, ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    if (length == 0) return;
    file_.Reset(OpenForAppending(name.buffer));
    if (!file_.IsValid()) {
        Say(TraceTrouble::CannotOpen, GetLastError());
        return;
    }
    turn_.Reset(OpenTurnOf(file_.Get()));
}

// Tells a debugger, once per process and trouble, with the variable's value as it is now.
void Trace::Say(TraceTrouble trouble, DWORD error) const {
    if (writer_ != TraceWriter::Library) return;
    const LONG bit = 1L << static_cast<int>(trouble);
    if ((InterlockedOr(&troublesSaid, bit) & bit) != 0) return;
    const DWORD units = GetEnvironmentVariableW(TraceVariable, nullptr, 0);
    const UniqueLocal<wchar_t*> path(static_cast<wchar_t*>(LocalAlloc(LMEM_FIXED, (units + 1) * sizeof(wchar_t))));
    std::wstring_view shown;
    if (path.IsValid()) {
        const DWORD length = GetEnvironmentVariableW(TraceVariable, path.Get(), units + 1);
        if (length <= units) shown = std::wstring_view(path.Get(), length);
    }
    TraceLine line;
    line.Append("mirel3th.dll: ");
    AppendTrouble(line, trouble, SystemError{error}, shown);
    const std::string_view bytes = line.Finish();
    wchar_t message[TraceLine::Capacity + 1];
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), message,
                                           static_cast<int>(TraceLine::Capacity));
    message[length > 0 ? length : 0] = L'\0';
    OutputDebugStringW(message);
}

Trace::~Trace() {
    if (!file_.IsValid()) return;
    const KeptLastError kept;
    turn_.Reset();
    file_.Reset();
}

void Trace::Begin(TraceLine& line) const {
    AppendTime(line);
    line.Append(" pid ");
    line.Append(GetCurrentProcessId());
    line.Append(" tid ");
    line.Append(GetCurrentThreadId());
    line.Append(" ");
    line.Append(exportName_);
    line.Append(": ");
}

void Trace::Write(TraceLine& line) const {
    const std::string_view bytes = line.Finish();
    switch (WriteInTurnWithin(file_.Get(), turn_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), Patience)) {
        case TurnResult::Written: return;
        case TurnResult::NoTurn:
            locked_ = true;
            Say(TraceTrouble::NoTurn, ERROR_LOCK_VIOLATION);
            return;
        case TurnResult::NotWritten: Say(TraceTrouble::CannotWrite, GetLastError()); return;
    }
}

}  // namespace mirel
