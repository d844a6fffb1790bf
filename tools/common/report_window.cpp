#include "report_window.h"

#include <utility>

namespace mirel::tools {

namespace {

constexpr UINT BlockMessage = WM_APP + 1;

std::wstring WithFirstId(int firstId, const wchar_t* suffix) {
    return std::to_wstring(firstId) + L"\\" + suffix;
}

}  // namespace

std::wstring ReportClassName(int firstId) {
    return WithFirstId(firstId, L"{6061D8CD-432E-49ae-B85B-A7AF956E374D}");
}

std::wstring ReportWindowTitle(int firstId) {
    return WithFirstId(firstId, L"{61A9EBE0-223E-4e46-94D6-CF86EAF25903}");
}

ReportWindow::ReportWindow(std::wstring className, std::wstring title, Listener listener)
    : className_(std::move(className)), title_(std::move(title)), listener_(std::move(listener)) {
    created_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    blocked_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &ReportWindow::ThreadMain, this, 0, nullptr);
    if (thread_ != nullptr) {
        // Wait for either the window or the end of a thread that could not make one.
        HANDLE waits[] = {created_, thread_};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    }
}

ReportWindow::~ReportWindow() {
    if (thread_ != nullptr) {
        Close();
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    CloseHandle(created_);
    CloseHandle(blocked_);
}

void ReportWindow::Close() {
    if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
}

bool ReportWindow::WaitUntilClosed(DWORD milliseconds) const {
    return thread_ == nullptr || WaitForSingleObject(thread_, milliseconds) == WAIT_OBJECT_0;
}

void ReportWindow::BlockUntil(HANDLE release) {
    if (window_ == nullptr || !PostMessageW(window_, BlockMessage, reinterpret_cast<WPARAM>(release), 0)) return;
    // A message sent to the window is handled before a posted one, so a report sent
    // right after the post could still get through: wait until the thread is stuck.
    HANDLE waits[] = {blocked_, thread_};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
}

DWORD WINAPI ReportWindow::ThreadMain(void* self) {
    static_cast<ReportWindow*>(self)->Run();
    return 0;
}

void ReportWindow::Run() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &ReportWindow::WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className_.c_str();
    // Another window of this process may have registered the class already (same name,
    // same procedure); then that one unregisters it.
    ownsClass_ = RegisterClassW(&windowClass) != 0;
    if (!ownsClass_ && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;

    // Top-level and never shown: FindWindowW does not see message-only windows.
    const HWND window = CreateWindowExW(0, className_.c_str(), title_.c_str(), WS_OVERLAPPED, 0, 0,
                                        100, 100, nullptr, nullptr, instance, this);
    if (window != nullptr) {
        window_ = window;
        SetEvent(created_);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (ownsClass_) UnregisterClassW(className_.c_str(), instance);
}

LRESULT CALLBACK ReportWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ReportWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_COPYDATA || message == BlockMessage) return self->Handle(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ReportWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BlockMessage) {
        SetEvent(blocked_);
        WaitForSingleObject(reinterpret_cast<HANDLE>(wParam), INFINITE);
        // A sender that gave up meanwhile may have freed what its message points to:
        // let PeekMessageW deliver such messages now, and drop them unread.
        droppingReports_ = true;
        MSG pending;
        PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
        droppingReports_ = false;
        return 0;
    }
    if (droppingReports_) return FALSE;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    Report report;
    report.wParam = wParam;
    if (data != nullptr) {
        report.dwData = data->dwData;
        report.cbData = data->cbData;
        const auto* units = static_cast<const wchar_t*>(data->lpData);
        size_t count = units != nullptr ? data->cbData / sizeof(wchar_t) : 0;
        report.nulTerminated = count > 0 && units[count - 1] == L'\0';
        if (report.nulTerminated) --count;
        report.text.assign(units != nullptr ? units : L"", count);
    }
    if (listener_) listener_(report);
    return TRUE;
}

}  // namespace mirel::tools
