// The five exports and the entry handler. The text logic lives in formats/, portable and
// tested natively; what is here is the Win32 glue around it.
//
// Each export's first local is its Trace, so the trace outlives everything the call
// acquires and can say what became of it, down to the result.
#include <windows.h>
#include <oleauto.h>
#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#define MIREL3TH_BUILDING
#include "include/mirel3th.h"

#include "config/module_config.h"
#include "membership/component_loader.h"
#include "platform/unique_any.h"
#include "platform/wide_string.h"
#include "formats/account_record.h"
#include "formats/init_text.h"
#include "formats/navigation_text.h"
#include "formats/report_text.h"
#include "trace/caught_exception.h"
#include "trace/trace.h"

namespace mirel {
namespace {

// A report window that does not answer within this time is given up on, so a hung
// listener cannot hang the add-on module that reports to it.
constexpr UINT ReportReplyTimeoutMs = 5000;

bool IsEmpty(const wchar_t* text) { return text == nullptr || *text == L'\0'; }

// The account record's text, read within its length; none when the component is
// missing or returned no record. The string is freed as soon as it is copied.
std::optional<std::u16string> AccountRecordText(MirelUserInfo& userInfo, const Trace& trace) {
    if (userInfo.iface == nullptr) return std::nullopt;
    UniqueBstr record;
    const HRESULT read = userInfo.iface->GetAccountRecord(record.Put());
    if (!record.IsValid()) {
        trace.Line("IMirelUserInfo: GetAccountRecord returned ", Hresult{read}, ", no account record");
        return std::nullopt;
    }
    return FromBstr(record.Get());
}

// Says why the values of a record of `units` come out empty: what it parsed as, and
// which members read as empty or 0 because they are of another type, by name and type
// only. `only` names the one member a call reads; null means all that GetUserInfo reads.
void TraceRecord(const Trace& trace, const AccountRecord& record, std::size_t units, const char* only = nullptr) {
    const RecordShape& shape = record.Shape();
    if (shape.object) {
        trace.Line("the account record is a JSON object of ", units, " units");
    } else if (shape.kind == nullptr) {
        trace.Line("the account record (", units, " units) is no JSON object: parse error ",
                   NamedCode{shape.errorCode, shape.errorText}, " at line ", shape.line, ", column ", shape.column);
    } else {
        trace.Line("the account record (", units, " units) is no JSON object but ", shape.kind);
    }
    for (const MistypedMember& member : record.Mistyped()) {
        if (only != nullptr && std::string_view(member.path) != only) continue;
        trace.Line("the account record's ", member.path, " is ", member.found, ", not ", member.expected, ": ",
                   member.reading);
    }
}

std::u16string SessionId(MirelServer& server, const std::u16string& passport, const Trace& trace) {
    if (server.iface == nullptr) return {};
    std::int32_t status = SessionStatusPreset;
    UniqueBstr sessionId;
    const HRESULT asked = server.iface->GetSessionId(ToWide(passport).c_str(), 0, sessionId.Put(), &status);
    std::u16string id = FromBstr(sessionId.Get());  // null gives empty
    if (!sessionId.IsValid()) {
        trace.Line("IMirelServer: GetSessionId returned ", Hresult{asked}, ", no session id");
    } else {
        trace.Line("IMirelServer: GetSessionId returned ", Hresult{asked}, ", a session id of ", id.size(), " units");
    }
    return id;
}

int NavigateSignedIn(const Trace& trace, const wchar_t* address, PassportKey key) {
    if (IsEmpty(address)) {
        trace.Line("the address is empty");
        return 0;
    }
    const std::u16string target = FromWide(address);
    std::u16string passport;

    // Constructed user info first, server second; destroyed in reverse order.
    MirelUserInfo userInfo(trace);
    MirelServer server(trace);

    if (const auto text = AccountRecordText(userInfo, trace)) {
        AccountRecord record(text->c_str());
        TraceRecord(trace, record, text->size(), "passport");
        passport = record.Passport();
        trace.Line("a passport of ", passport.size(), " units");
    }
    const std::u16string sessionId = SessionId(server, passport, trace);

    const std::wstring opened = ToWide(SignedInAddress(target, key, passport, sessionId));
    const auto shell =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", opened.c_str(), nullptr, nullptr, SW_SHOW));
    // Above 32 is success, else a shell error code.
    trace.Line("ShellExecuteW ", shell > 32 ? "opened" : "failed to open", " an address of ", opened.size(),
               " units: ", ShellResult{shell});
    return 1;
}

// Sends one report and traces what became of it, by lengths only: the texts are the
// caller's and may be anything.
void SendReport(const Trace& trace, HWND window, const wchar_t* actionName, const wchar_t* details) {
    const std::wstring text = ToWide(ReportText(FromWide(actionName), FromWide(details)));
    if (text.size() >= MAXDWORD / sizeof(wchar_t)) {
        trace.Line("a report of ", text.size(), " units is too long, nothing is sent");
        return;
    }
    COPYDATASTRUCT data = {};
    data.dwData = 0;
    data.cbData = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(text.c_str());
    DWORD_PTR reply = 0;
    const LRESULT sent = SendMessageTimeoutW(window, WM_COPYDATA, 1, reinterpret_cast<LPARAM>(&data),
                                             SMTO_ABORTIFHUNG, ReportReplyTimeoutMs, &reply);
    if (sent == 0) {
        trace.Line("the report window gave no answer within ", ReportReplyTimeoutMs, " ms: ", SystemError{GetLastError()});
    } else if (trace.On()) {  // the texts are measured only for the line
        trace.Line("the report window ", reply == 0 ? "refused" : "took", " the report (", data.cbData,
                   " bytes; action name ", wcslen(actionName), " units, details ", wcslen(details), " units)");
    }
}

// What an export gives when its call fails by an exception, and what the trace adds to
// what ended it then; `outcome` may be null.
template <typename Result>
struct OnFailure {
    Result result;
    const char* outcome;
};

template <>
struct OnFailure<void> {
    const char* outcome;
};

// The one boundary of the exports: no C++ exception may leave one, since the callers are
// C code behind __stdcall. Runs the export's `body`; an exception (std::bad_alloc when
// memory runs out, or one of TarnJson's past its limits, std::length_error for one) ends
// the call with `failure`, the owners on the stack having released their resources by
// then, and the trace names it. Either way the trace's last line is the result.
template <typename Result, typename Body>
Result Boundary(const Trace& trace, const OnFailure<Result>& failure, Body&& body) noexcept {
    try {
        if constexpr (std::is_void_v<Result>) {
            body();
        } else {
            return trace.Returns(body());
        }
    } catch (...) {
        if (trace.On()) {  // naming a type may take memory
            const CaughtException caught;
            trace.Line(caught.Name(), failure.outcome != nullptr ? ", " : "", failure.outcome);
        }
        if constexpr (!std::is_void_v<Result>) return trace.Returns(failure.result);
    }
    if constexpr (std::is_void_v<Result>) trace.Line("returns");
}

}  // namespace
}  // namespace mirel

using namespace mirel;

// Callers that load the library at run time call through the header's types.
static_assert(std::is_same_v<decltype(&Init), MIREL3TH_INIT_FN>);
static_assert(std::is_same_v<decltype(&ReportInfo), MIREL3TH_REPORTINFO_FN>);
static_assert(std::is_same_v<decltype(&NavigateUrl), MIREL3TH_NAVIGATEURL_FN>);
static_assert(std::is_same_v<decltype(&NavigateMirelUrl), MIREL3TH_NAVIGATEMIRELURL_FN>);
static_assert(std::is_same_v<decltype(&GetUserInfo), MIREL3TH_GETUSERINFO_FN>);

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

void MIREL3TH_CALL Init(const wchar_t* text) {
    const Trace trace("Init");
    Boundary(trace, OnFailure<void>{"the ids stay as they were"}, [&] {
        const bool readable = IsReadableText(text);
        if (!readable) trace.Line("the text is no pointer (", reinterpret_cast<std::uintptr_t>(text), "), read as empty");
        const InitIds ids = ReadInitIds(readable ? FromWide(text) : std::u16string());
        ModuleConfig.secondId = ids.secondId;
        ModuleConfig.firstId = ids.firstId;
        trace.Line("firstId ", ids.firstId, ", secondId ", ids.secondId);
    });
}

void MIREL3TH_CALL ReportInfo(const wchar_t* actionName, const wchar_t* details) {
    const Trace trace("ReportInfo");
    Boundary(trace, OnFailure<void>{"nothing is sent"}, [&] {
        const std::int32_t firstId = ModuleConfig.firstId;
        const std::wstring className = ToWide(ReportWindowClass(firstId));
        const std::wstring title = ToWide(ReportWindowTitle(firstId));
        if (IsEmpty(actionName) || IsEmpty(details)) {
            trace.Line(IsEmpty(actionName) ? "the action name is" : "the details are", " empty, nothing is sent");
        } else if (const HWND window = FindWindowW(className.c_str(), title.c_str())) {
            SendReport(trace, window, actionName, details);
        } else {
            trace.Line("no report window of class \"", className, "\" and title \"", title, "\"");
        }
    });
}

int MIREL3TH_CALL NavigateUrl(const wchar_t* address) {
    const Trace trace("NavigateUrl");
    return Boundary(trace, OnFailure<int>{0, nullptr},
                    [&] { return NavigateSignedIn(trace, address, PassportKey::Passport); });
}

int MIREL3TH_CALL NavigateMirelUrl(const wchar_t* address) {
    const Trace trace("NavigateMirelUrl");
    return Boundary(trace, OnFailure<int>{0, nullptr}, [&] { return NavigateSignedIn(trace, address, PassportKey::Pp); });
}

int MIREL3TH_CALL GetUserInfo(MIREL3TH_BSTR* userInfo) {
    const Trace trace("GetUserInfo");
    return Boundary(trace, OnFailure<int>{0, nullptr}, [&] {
        if (userInfo == nullptr) {
            trace.Line("the slot is null");
            return 0;
        }
        MirelUserInfo component(trace);
        const auto recordText = AccountRecordText(component, trace);
        if (!recordText) return 0;
        AccountRecord record(recordText->c_str());
        TraceRecord(trace, record, recordText->size());

        const std::u16string text = record.UserInfoText();
        BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
        if (result == nullptr) {
            trace.Line("SysAllocStringLen failed for ", text.size(), " units");
            return 0;
        }
        for (std::size_t at = 0; at < text.size(); ++at) result[at] = static_cast<wchar_t>(text[at]);
        *userInfo = result;
        return 1;
    });
}
