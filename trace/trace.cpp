#include "trace/trace.h"

#include "platform/append_in_turn.h"
#include "platform/environment.h"
#include "platform/image_headers.h"
#include "platform/module_path.h"
#include "platform/system_text.h"

namespace mirel {
namespace {

constexpr wchar_t TraceVariable[] = L"MIREL3TH_TRACE";

// Units of the file name, its NUL included; a longer name leaves tracing off. 2 KiB
// of UTF-16 on the stack for the length of the constructor, not the whole call.
constexpr DWORD NameCapacity = 1024;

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

Trace::Trace(const char* exportName) noexcept : exportName_(exportName) {
    const KeptLastError kept;
    FixedRoom<NameCapacity> name;
    DWORD length = 0;
    if (!ReadEnvironmentValue(TraceVariable, name, length) || length == 0) return;  // unset, too long or empty
    file_.Reset(OpenForAppending(name.buffer));
}

Trace::~Trace() {
    if (!On()) return;
    const KeptLastError kept;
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
    WriteInTurn(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()));
}

}  // namespace mirel
