// mirel3th.dll loaded the way an add-on module loads it, LoadLibraryW and then
// GetProcAddress by the undecorated names: the one loader of the host program, the
// Windows tests and the benchmark.
#pragma once

#include <windows.h>

#include <string>

#include "include/mirel3th.h"
#include "platform/module_path.h"
#include "platform/unique_any.h"

namespace mirel::tools {

class Mirel3th {
public:
    // Loads the library at `path`, which stays loaded as long as the object lives.
    explicit Mirel3th(const std::wstring& path)
        : module_(LoadLibraryW(path.c_str())),
          loadError_(module_.IsValid() ? ERROR_SUCCESS : GetLastError()),
          init(Find<MIREL3TH_INIT_FN>("Init")),
          reportInfo(Find<MIREL3TH_REPORTINFO_FN>("ReportInfo")),
          navigateUrl(Find<MIREL3TH_NAVIGATEURL_FN>("NavigateUrl")),
          navigateMirelUrl(Find<MIREL3TH_NAVIGATEMIRELURL_FN>("NavigateMirelUrl")),
          getUserInfo(Find<MIREL3TH_GETUSERINFO_FN>("GetUserInfo")) {}

    bool IsLoaded() const { return module_.IsValid(); }
    // Why LoadLibraryW failed; ERROR_SUCCESS once loaded.
    DWORD LoadError() const { return loadError_; }
    HMODULE Module() const { return module_.Get(); }

    // Whether the library has an export of that name.
    bool Exports(const char* name) const { return Find<void (*)()>(name) != nullptr; }
    // The first of the five, in the header's order, that the library lacks; null when
    // it has them all.
    const char* Missing() const {
        if (init == nullptr) return "Init";
        if (reportInfo == nullptr) return "ReportInfo";
        if (navigateUrl == nullptr) return "NavigateUrl";
        if (navigateMirelUrl == nullptr) return "NavigateMirelUrl";
        if (getUserInfo == nullptr) return "GetUserInfo";
        return nullptr;
    }

private:
    template <typename Fn>
    Fn Find(const char* name) const {
        return module_.IsValid() ? ProcAddress<Fn>(module_.Get(), name) : nullptr;
    }

    UniqueModule module_;
    DWORD loadError_;

public:
    // The exports, each null when the library lacks it or did not load. Declared after
    // the module, which they are looked up in.
    const MIREL3TH_INIT_FN init;
    const MIREL3TH_REPORTINFO_FN reportInfo;
    const MIREL3TH_NAVIGATEURL_FN navigateUrl;
    const MIREL3TH_NAVIGATEMIRELURL_FN navigateMirelUrl;
    const MIREL3TH_GETUSERINFO_FN getUserInfo;
};

}  // namespace mirel::tools
