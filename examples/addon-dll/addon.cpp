// The add-on DLL of addon.c in C++: the same export, AddonRun, and the same five calls,
// GetUserInfo's string owned by a std::unique_ptr that frees it with SysFreeString, and
// the addresses put together in std::wstring.
//
// Built with MinGW-w64, the DLL links the C++ runtime in (-static in CMakeLists.txt).
// Without it, the DLL imports libstdc++-6.dll and libgcc_s_dw2-1.dll, which with the
// posix thread model import libwinpthread-1.dll; where they are not to be found, as on
// a user's machine, loading the add-on fails with error 126 (module not found).
#include <mirel3th.h>

// mirel3th.h includes no Windows header; std::min and std::max stay usable.
#define NOMINMAX
#include <windows.h>
#include <oleauto.h>  // SysFreeString, SysStringLen

#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

struct FreeString {
    void operator()(wchar_t* text) const { SysFreeString(text); }
};
using OwnedString = std::unique_ptr<wchar_t, FreeString>;

bool Shown(const char* call, int result) {
    std::printf("%s returned %d\n", call, result);
    return result != 0;
}

int Run(const wchar_t* ids) {
    Init(ids);
    std::printf("Init returns nothing\n");

    bool worked = true;
    MIREL3TH_BSTR handedOver = nullptr;
    if (GetUserInfo(&handedOver)) {
        const OwnedString info(handedOver);
        std::printf("GetUserInfo returned 1 (%u characters): %ls\n", SysStringLen(info.get()), info.get());
    } else {
        std::printf("GetUserInfo returned 0: set MIREL3TH_TRACE to a file to see why\n");
        worked = false;
    }
    const std::wstring site = L"https://members.example.test/";
    worked &= Shown("NavigateUrl", NavigateUrl((site + L"welcome").c_str()));
    worked &= Shown("NavigateMirelUrl", NavigateMirelUrl((site + L"offers?ref=addon-dll-cpp").c_str()));

    ReportInfo(L"Open", L"tab=offers&source=addon-dll-cpp");
    std::printf("ReportInfo returns nothing: the report monitor for the first id shows whether the report arrived\n");
    return worked ? 0 : 1;
}

}  // namespace

// ids: "<firstId>&<secondId>". 0 when every call that can fail worked. No exception
// leaves the DLL: the host may be written in C.
extern "C" __declspec(dllexport) int AddonRun(const wchar_t* ids) {
    int result = 1;
    try {
        result = Run(ids);
    } catch (const std::bad_alloc&) {
        std::printf("out of memory\n");
    }
    std::fflush(stdout);  // before the host prints again, whatever C runtime it has
    return result;
}
