// Small Win32 look-ups the tools share: where a module's file lies, and environment
// variables that may be unset.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace mirel::tools {

// The folder of `module`'s file (nullptr: the program), up to and including its last
// backslash. The buffer grows until the whole path fits.
std::wstring ModuleFolder(HMODULE module);

// The folder of the module that contains this code (a DLL's own, not its host's).
std::wstring ThisModuleFolder();

// The variable's value; none when it is unset.
std::optional<std::wstring> EnvironmentValue(const wchar_t* name);

}  // namespace mirel::tools
