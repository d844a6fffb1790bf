// Whether the tools run under Wine rather than Windows, where the two differ in what
// they read (Wine 8 opens addresses through the machine's handlers and knows no
// UserChoice) or need other advice (a window without a display).
#pragma once

#include <windows.h>

#include "platform/module_path.h"

namespace mirel::tools {

// Wine's ntdll has exports of its own; Windows' has none of them.
inline bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    using WineGetVersionFn = const char*(__cdecl*)();
    return ntdll != nullptr && ProcAddress<WineGetVersionFn>(ntdll, "wine_get_version") != nullptr;
}

}  // namespace mirel::tools
