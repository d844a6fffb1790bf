// The opt-in trace that says why a call gave 0, an empty text or sent nothing.
//
// MIREL3TH_TRACE names a file; each export reads it when it starts, so a host can
// switch tracing on and off while it runs. Unset or empty, nothing is opened. Set,
// the call appends one UTF-8 line per event:
//
//   2026-12-23T17:41:03.120Z pid 32 tid 48 GetUserInfo: IMirelUserInfo: cannot load C:\addon\mirelcore.dll: error 126 (Module not found)
//
// Lines go out with one WriteFile each, at the end of a file opened for appending and
// shared with every other writer, under a lock on the file that every writer takes, so
// the lines of concurrent calls and processes never mix. A lock that another program
// holds is waited for a moment, no more: then the line is dropped, and so are the
// call's later lines, so the call goes on at its pace.
// A trace that cannot be opened or written never changes what a call does; the library
// says so once per process to a debugger (OutputDebugStringW), with the path, the
// system's code and its text. Nothing here throws, nothing allocates but that one
// message (for the path, of any length), and the thread's last-error value is kept.
//
// What may be traced: paths, codes, ids, lengths. Never the passport, the e-mail, the
// session id, the account record, an address or a report's texts.
#pragma once

#include <windows.h>

#include "platform/unique_any.h"
#include "trace/trace_line.h"

namespace mirel {

// A loaded module's path, looked up only when a line is written.
struct ModulePath {
    HMODULE module;
};

void Append(TraceLine& line, ModulePath path);

// After a load of `path` that failed with `error`: for error 193 (no image the system
// loads), what the file is, from its headers, ": the file is no PE image at all" or
// ": the file is a 64-bit (x64) DLL; ..."; nothing for any other error, or when the
// file cannot be read. Looked up only when a line is written.
struct RefusedImage {
    DWORD error;
    const wchar_t* path;
};

void Append(TraceLine& line, RefusedImage refused);

// Codes with the system's own text for them (FormatMessageW, in English where the
// system has it): "error 126 (Module not found)", "0x80070002 (File not found)".
void Append(TraceLine& line, SystemError error);
void Append(TraceLine& line, Hresult result);

// Every other part as TraceLine takes it.
template <typename Part>
void Append(TraceLine& line, const Part& part) {
    line.Append(part);
}

// Why a trace file cannot be written, as the library tells a debugger and the host
// program tells its user, after a writer's name of their own:
//   no trace: the file that MIREL3TH_TRACE names cannot be opened: error 3 (Path not found): C:\addon\x\trace.log
// The path comes last, so that a line too long for it cuts the path alone.
enum class TraceTrouble {
    CannotOpen,   // no trace at all
    NoTurn,       // the file stayed locked: lines dropped
    CannotWrite,  // a write failed: lines dropped
};

void AppendTrouble(TraceLine& line, TraceTrouble trouble, SystemError error, std::wstring_view path);

// Opens `path` as the trace opens its file: INVALID_HANDLE_VALUE when it cannot, with
// the system's reason in GetLastError, ERROR_FILENAME_EXCED_RANGE for a path longer
// than the trace takes.
HANDLE OpenTraceFile(std::wstring_view path);

// Who writes into the trace: the library, which says once per process when the file
// cannot be written, or a guest writing within the library's call (the development
// component), which leaves that to the library.
enum class TraceWriter { Library, Guest };

// Puts the thread's last-error value back when it goes: tracing never changes it.
class KeptLastError {
public:
    KeptLastError() = default;
    ~KeptLastError() { SetLastError(saved_); }
    KeptLastError(const KeptLastError&) = delete;
    KeptLastError& operator=(const KeptLastError&) = delete;

private:
    DWORD saved_ = GetLastError();
};

// The trace of one export call: constructed first in the export, it knows the
// export's name and holds the file open until the call returns.
class Trace {
public:
    // `exportName` must outlive the object (a literal). The development component
    // writes as "mirelcore.dll (development)".
    explicit Trace(const char* exportName, TraceWriter writer = TraceWriter::Library) noexcept;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // False also once a line found the file locked past waiting: the rest are dropped.
    bool On() const noexcept { return file_.IsValid() && !locked_; }

    // One event: the parts one after another, after the time, the process and thread
    // ids and the export's name.
    template <typename... Parts>
    void Line(const Parts&... parts) const noexcept {
        if (!On()) return;
        const KeptLastError kept;
        TraceLine line;
        Begin(line);
        (Append(line, parts), ...);
        Write(line);
    }

    // Traces the call's result and hands it on: `return trace.Returns(0);`.
    int Returns(int result) const noexcept {
        Line("returns ", result);
        return result;
    }

private:
    void Begin(TraceLine& line) const;
    void Write(TraceLine& line) const;
    void Say(TraceTrouble trouble, DWORD error) const;

    const char* exportName_;
    TraceWriter writer_;
    UniqueFile file_;
    UniqueHandle turn_;  // the writers' queue for the file
    mutable bool locked_ = false;
};

}  // namespace mirel
