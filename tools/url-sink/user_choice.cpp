#include "tools/url-sink/user_choice.h"

#include "tools/url-sink/registry_key.h"

#include <windows.h>

namespace mirel::tools {

std::optional<std::wstring> UserChoiceProgId(const wchar_t* scheme) {
    const RegistryKey choice(HKEY_CURRENT_USER,
                             std::wstring(L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\") +
                                 scheme + L"\\UserChoice",
                             RegistryKey::Access::Read);
    if (!choice.Opened()) return std::nullopt;
    std::optional<std::wstring> progId = choice.Text(L"ProgId");
    if (progId && progId->empty()) return std::nullopt;
    return progId;
}

}  // namespace mirel::tools
