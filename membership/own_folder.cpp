#include "membership/own_folder.h"

#include <windows.h>

// The image base of the module being linked: this DLL, not the host program.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace mirel {
namespace {

// Beyond the longest path Windows can hand out; stops the loop if the call misbehaves.
constexpr DWORD LongestPath = 0x10000;

std::wstring OwnPath() {
    const HMODULE self = reinterpret_cast<HMODULE>(&__ImageBase);
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(self, &path[0], size);
        if (length == 0) return {};
        if (length < size) {
            path.resize(length);
            return path;
        }
        // A full buffer means the path was cut (with or without a NUL): grow and retry.
        if (size >= LongestPath) return {};
        path.resize(static_cast<std::size_t>(size) * 2);
    }
}

}  // namespace

std::wstring OwnFolder() {
    std::wstring path = OwnPath();
    const std::size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return {};
    path.resize(slash + 1);
    return path;
}

}  // namespace mirel
