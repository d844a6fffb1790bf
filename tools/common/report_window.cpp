#include "tools/common/report_window.h"

#include <utility>

#include "platform/wide_string.h"
#include "formats/report_text.h"

namespace mirel::tools {

namespace {

constexpr UINT HangMessage = WM_APP + 1;

}  // namespace

ReportWindow::ReportWindow(std::wstring className, std::wstring title, Listener listener, ReportAnswer answer)
    : className_(std::move(className)), title_(std::move(title)), listener_(std::move(listener)), answer_(answer) {
    thread_.Reset(CreateThread(nullptr, 0, &ReportWindow::ThreadMain, this, 0, nullptr));
    if (thread_.IsValid()) {
        // Wait for either the window or the end of a thread that could not make one.
        HANDLE waits[] = {created_.Get(), thread_.Get()};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    } else {
        Failed("CreateThread");
    }
}

ReportWindow::ReportWindow(int firstId, Listener listener, ReportAnswer answer)
    : ReportWindow(ToWide(ReportWindowClass(firstId)), ToWide(ReportWindowTitle(firstId)), std::move(listener), answer) {}

ReportWindow::~ReportWindow() {
    if (!thread_.IsValid()) return;
    Resume();
    Close();
    WaitForSingleObject(thread_.Get(), INFINITE);
}

void ReportWindow::Close() {
    if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
}

bool ReportWindow::WaitUntilClosed(DWORD milliseconds) const {
    return !thread_.IsValid() || WaitForSingleObject(thread_.Get(), milliseconds) == WAIT_OBJECT_0;
}

void ReportWindow::Hang() {
    if (hanging_ || window_ == nullptr || !PostMessageW(window_, HangMessage, 0, 0)) return;
    hanging_ = true;
    // A message sent to the window is handled before a posted one, so a report sent
    // right after the post could still get through: wait until the thread is stuck.
    HANDLE waits[] = {hung_.Get(), thread_.Get()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
}

void ReportWindow::Resume() {
    if (!hanging_) return;
    hanging_ = false;
    resumed_.Set();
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
    const UniqueWindowClass registered({RegisterClassW(&windowClass), instance});
    const DWORD registerError = registered.IsValid() ? ERROR_SUCCESS : GetLastError();
    if (registerError != ERROR_SUCCESS && registerError != ERROR_CLASS_ALREADY_EXISTS) {
        Failed("RegisterClassW", registerError);
        return;
    }

    // Top-level and never shown: FindWindowW does not see message-only windows.
    SetLastError(ERROR_SUCCESS);
    const HWND window = CreateWindowExW(0, className_.c_str(), title_.c_str(), WS_OVERLAPPED, 0, 0,
                                        100, 100, nullptr, nullptr, instance, this);
    if (window == nullptr) {
        Failed("CreateWindowExW");
        return;
    }
    window_ = window;
    created_.Set();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ReportWindow::Failed(const char* step, DWORD error) {
    failedStep_ = step;
    openError_ = error;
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
    if (message == WM_COPYDATA || message == HangMessage) return self->Handle(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ReportWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == HangMessage) {
        hung_.Set();
        resumed_.Wait();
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
    return answer_ == ReportAnswer::Take ? TRUE : FALSE;
}

}  // namespace mirel::tools
