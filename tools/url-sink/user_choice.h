// The program that the user chose for a scheme in Windows' Settings, which Windows 8
// and later open its addresses with, whatever the scheme's open command says.
#pragma once

#include <optional>
#include <string>

namespace mirel::tools {

// The ProgId that the user's choice names:
//   HKCU\Software\Microsoft\Windows\Shell\Associations\UrlAssociations\<scheme>\UserChoice
// value ProgId. None where the user chose nothing. Wine reads no such key, though a new
// prefix holds one that names the scheme itself.
std::optional<std::wstring> UserChoiceProgId(const wchar_t* scheme);

}  // namespace mirel::tools
