// The five exports and the entry handler. The text logic lives in text/, portable and
// tested natively; what is here is the Win32 glue around it.
//
// No C++ exception may leave an export: the callers are C code behind a __stdcall
// boundary. Each export catches everything (in practice std::bad_alloc) and gives its
// failure result; the owners on the stack have released their resources by then.
#include <windows.h>
#include <oleauto.h>
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string>

#define MIREL3TH_BUILDING
#include "include/mirel3th.h"

#include "config/module_config.h"
#include "exports/wide_text.h"
#include "membership/mirel_interface.h"
#include "text/account_text.h"
#include "text/init_text.h"
#include "text/navigation_text.h"
#include "text/report_text.h"

namespace mirel {
namespace {

// A report window that does not answer within this time is given up on, so a hung
// listener cannot hang the add-on module that reports to it.
constexpr UINT ReportReplyTimeoutMs = 5000;

// Owns one OLE Automation string handed out by a component.
class ComponentString {
public:
    ComponentString() = default;
    ~ComponentString() { SysFreeString(text_); }
    ComponentString(const ComponentString&) = delete;
    ComponentString& operator=(const ComponentString&) = delete;

    BSTR* Slot() { return &text_; }
    const wchar_t* Get() const { return text_; }
    bool IsNull() const { return text_ == nullptr; }

private:
    BSTR text_ = nullptr;
};

bool IsEmpty(const wchar_t* text) { return text == nullptr || *text == L'\0'; }

// None when the component is missing or returned no record; the string is freed as
// soon as it is copied.
std::optional<std::u16string> AccountRecord(MirelUserInfo& userInfo) {
    if (userInfo.iface == nullptr) return std::nullopt;
    ComponentString record;
    userInfo.iface->GetAccountRecord(record.Slot());
    if (record.IsNull()) return std::nullopt;
    return FromWide(record.Get());
}

std::u16string SessionId(MirelServer& server, const std::u16string& passport) {
    if (server.iface == nullptr) return {};
    std::int32_t status = SessionStatusPreset;
    ComponentString sessionId;
    server.iface->GetSessionId(ToWide(passport).c_str(), 0, sessionId.Slot(), &status);
    return FromWide(sessionId.Get());  // up to the first NUL; null gives empty
}

int NavigateSignedIn(const wchar_t* address, PassportKey key) {
    if (IsEmpty(address)) return 0;
    try {
        const std::u16string target = FromWide(address);
        std::u16string passport;

        // Constructed user info first, server second; destroyed in reverse order.
        MirelUserInfo userInfo;
        MirelServer server;

        if (const auto record = AccountRecord(userInfo)) passport = PassportOfRecord(record->c_str());
        const std::u16string sessionId = SessionId(server, passport);

        const std::wstring opened = ToWide(SignedInAddress(target, key, passport, sessionId));
        ShellExecuteW(nullptr, L"open", opened.c_str(), nullptr, nullptr, SW_SHOW);
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // namespace
}  // namespace mirel

using namespace mirel;

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

void MIREL3TH_CALL Init(const wchar_t* text) {
    try {
        const InitIds ids = ReadInitIds(IsReadableText(text) ? FromWide(text) : std::u16string());
        ModuleConfig.secondId = ids.secondId;
        ModuleConfig.firstId = ids.firstId;
    } catch (...) {
        // Out of memory copying the text: the ids stay as they were.
    }
}

void MIREL3TH_CALL ReportInfo(const wchar_t* actionName, const wchar_t* details) {
    try {
        const std::int32_t firstId = ModuleConfig.firstId;
        const std::wstring className = ToWide(ReportWindowClass(firstId));
        const std::wstring title = ToWide(ReportWindowTitle(firstId));
        if (IsEmpty(actionName) || IsEmpty(details)) return;

        const HWND window = FindWindowW(className.c_str(), title.c_str());
        if (window == nullptr) return;

        const std::wstring text = ToWide(ReportText(FromWide(actionName), FromWide(details)));
        if (text.size() >= MAXDWORD / sizeof(wchar_t)) return;
        COPYDATASTRUCT data = {};
        data.dwData = 0;
        data.cbData = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        data.lpData = const_cast<wchar_t*>(text.c_str());
        DWORD_PTR reply = 0;
        SendMessageTimeoutW(window, WM_COPYDATA, 1, reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG, ReportReplyTimeoutMs, &reply);
    } catch (...) {
        // Out of memory building the texts: nothing is sent.
    }
}

int MIREL3TH_CALL NavigateUrl(const wchar_t* address) {
    return NavigateSignedIn(address, PassportKey::Passport);
}

int MIREL3TH_CALL NavigateMirelUrl(const wchar_t* address) {
    return NavigateSignedIn(address, PassportKey::Pp);
}

int MIREL3TH_CALL GetUserInfo(MIREL3TH_BSTR* userInfo) {
    if (userInfo == nullptr) return 0;
    try {
        MirelUserInfo component;
        const auto record = AccountRecord(component);
        if (!record) return 0;

        const std::u16string text = UserInfoText(record->c_str());
        BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
        if (result == nullptr) return 0;
        for (std::size_t at = 0; at < text.size(); ++at) result[at] = static_cast<wchar_t>(text[at]);
        *userInfo = result;
        return 1;
    } catch (...) {
        return 0;
    }
}
