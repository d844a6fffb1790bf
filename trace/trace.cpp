#include "trace/trace.h"

#include "trace/append_in_turn.h"

namespace mirel {
namespace {

constexpr wchar_t TraceVariable[] = L"MIREL3TH_TRACE";

// Units of the file name, its NUL included; a longer name leaves tracing off. 1 KiB
// of UTF-16 on the stack for the length of the constructor, not the whole call.
constexpr DWORD NameCapacity = 1024;

// Units of a module path in a line; a longer one is cut with the line.
constexpr DWORD PathCapacity = 512;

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

void Append(TraceLine& line, ModulePath path) {
    wchar_t name[PathCapacity];
    const DWORD length = GetModuleFileNameW(path.module, name, PathCapacity);
    if (length == 0) {
        line.Append("(path unknown: ");
        line.Append(SystemError{GetLastError()});
        line.Append(")");
        return;
    }
    line.Append(std::wstring_view(name, length));
    if (length >= PathCapacity) line.Append("...");  // the system cut it to fit
}

Trace::Trace(const char* exportName) noexcept : exportName_(exportName) {
    const KeptLastError kept;
    wchar_t name[NameCapacity];
    const DWORD length = GetEnvironmentVariableW(TraceVariable, name, NameCapacity);
    if (length == 0 || length >= NameCapacity) return;  // unset, empty or too long
    file_ = OpenForAppending(name);
}

Trace::~Trace() {
    if (!On()) return;
    const KeptLastError kept;
    CloseHandle(file_);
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
    WriteInTurn(file_, bytes.data(), static_cast<DWORD>(bytes.size()));
}

}  // namespace mirel
