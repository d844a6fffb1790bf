// The window that mirel3th.dll reports user actions to, as the listening program makes it.
//
// The window lives on a thread of its own with its own message loop, so the thread that
// owns the object can call into the library (which sends synchronously) without
// deadlocking. Only Win32 threads are used: the shipping compiler has no std::thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace mirel::tools {

// Class name and title by which the library finds the report window of `firstId`.
std::wstring ReportClassName(int firstId);
std::wstring ReportWindowTitle(int firstId);

// One WM_COPYDATA message as the window received it.
struct Report {
    WPARAM wParam = 0;
    ULONG_PTR dwData = 0;
    DWORD cbData = 0;
    std::wstring text;          // the units of lpData before the terminating NUL
    bool nulTerminated = false; // the last unit inside cbData was a NUL
};

class ReportWindow {
public:
    // Called on the window's thread for every report.
    using Listener = std::function<void(const Report&)>;

    ReportWindow(std::wstring className, std::wstring title, Listener listener);
    explicit ReportWindow(int firstId, Listener listener)
        : ReportWindow(ReportClassName(firstId), ReportWindowTitle(firstId), std::move(listener)) {}
    ~ReportWindow();

    ReportWindow(const ReportWindow&) = delete;
    ReportWindow& operator=(const ReportWindow&) = delete;

    // False when the window could not be created.
    bool IsOpen() const { return window_ != nullptr; }
    HWND Window() const { return window_; }

    // Asks the window to close; the thread ends once it is destroyed.
    void Close();
    // True once the window's thread has ended, within `milliseconds`.
    bool WaitUntilClosed(DWORD milliseconds) const;

    // Keeps the window's thread busy, not pumping messages, until `release` is signalled:
    // a report window that does not answer. Returns once the thread is stuck. Reports
    // that arrived meanwhile are dropped unread. The event stays the caller's.
    void BlockUntil(HANDLE release);

private:
    static DWORD WINAPI ThreadMain(void* self);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Run();
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    std::wstring className_;
    std::wstring title_;
    Listener listener_;
    HANDLE created_ = nullptr;
    HANDLE blocked_ = nullptr;
    HANDLE thread_ = nullptr;
    HWND window_ = nullptr;
    bool ownsClass_ = false;
    bool droppingReports_ = false;
};

}  // namespace mirel::tools
