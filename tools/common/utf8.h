// Conversions between the UTF-16 of the Win32 API and the UTF-8 of our log files.
#pragma once

#include <string>

namespace mirel::tools {

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

}  // namespace mirel::tools
