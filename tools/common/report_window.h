// The window that mirel3th.dll reports user actions to, as the listening program makes
// it: the one report window of the report monitor, the tests and the benchmark.
//
// The window lives on a thread of its own with its own message loop, so the thread that
// owns the object can call into the library (which sends synchronously) without
// deadlocking. Only Win32 threads are used: the shipping compiler has no std::thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/unique_any.h"

namespace mirel::tools {

// One WM_COPYDATA message as the window received it.
struct Report {
    WPARAM wParam = 0;
    ULONG_PTR dwData = 0;
    DWORD cbData = 0;
    std::wstring text;          // the units of lpData before the terminating NUL
    bool nulTerminated = false; // the last unit inside cbData was a NUL
};

// What the window answers each report: TRUE (taken) or FALSE (refused).
enum class ReportAnswer { Take, Refuse };

class ReportWindow {
public:
    // Called on the window's thread for every report; may be empty.
    using Listener = std::function<void(const Report&)>;

    ReportWindow(std::wstring className, std::wstring title, Listener listener,
                 ReportAnswer answer = ReportAnswer::Take);
    // The window the library reports to after Init gave it `firstId`.
    ReportWindow(int firstId, Listener listener, ReportAnswer answer = ReportAnswer::Take);
    ~ReportWindow();

    ReportWindow(const ReportWindow&) = delete;
    ReportWindow& operator=(const ReportWindow&) = delete;

    // False when the window could not be created; FailedStep and OpenError then say why.
    bool IsOpen() const { return window_ != nullptr; }
    // The call that failed ("CreateWindowExW"; null while the window is open) and the
    // system's error code it left, which may be 0 when the system set none.
    const char* FailedStep() const { return failedStep_; }
    DWORD OpenError() const { return openError_; }
    HWND Window() const { return window_; }

    // Asks the window to close; the thread ends once it is destroyed.
    void Close();
    // True once the window's thread has ended, within `milliseconds`.
    bool WaitUntilClosed(DWORD milliseconds) const;

    // Keeps the window's thread busy, not pumping messages, until Resume (or the
    // destructor): a report window that does not answer. Returns once the thread is
    // stuck. Reports that arrived meanwhile are dropped unread.
    void Hang();
    void Resume();

private:
    static DWORD WINAPI ThreadMain(void* self);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Run();
    void Failed(const char* step, DWORD error = GetLastError());
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    std::wstring className_;
    std::wstring title_;
    Listener listener_;
    ReportAnswer answer_;
    UniqueEvent created_{EventReset::Manual};
    UniqueEvent hung_{EventReset::Automatic};
    UniqueEvent resumed_{EventReset::Automatic};
    UniqueHandle thread_;
    HWND window_ = nullptr;
    // Written by the window's thread before it ends.
    const char* failedStep_ = nullptr;
    DWORD openError_ = ERROR_SUCCESS;
    bool hanging_ = false;
    bool droppingReports_ = false;
};

}  // namespace mirel::tools
