/*
 * Reads paths and variables of unknown length by retrying with a larger buffer until the returned
 * length shows that everything fitted.
 */
#include "win_environment.h"

#include <vector>

namespace mirel::tools {

std::wstring ModuleFolder(HMODULE module) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            const std::wstring path(buffer.data(), length);
            // Without a backslash, npos + 1 wraps to 0 and the result is empty.
            return path.substr(0, path.find_last_of(L'\\') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring ThisModuleFolder() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModuleFolder), &self);
    return self != nullptr ? ModuleFolder(self) : std::wstring();
}

std::optional<std::wstring> EnvironmentValue(const wchar_t* name) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // An empty value also gives length 0, so a stale ERROR_ENVVAR_NOT_FOUND must not survive
        // to the check below.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        // Here length includes the terminating NUL: a value of 300 units asks for 301.
        buffer.resize(length);
    }
}

}  // namespace mirel::tools
