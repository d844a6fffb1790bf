/*
 * Converts in two passes of MultiByteToWideChar, the first to measure and the second to fill.
 */
#include "utf8.h"

#include <windows.h>

namespace mirel::tools {

std::wstring FromUtf8(const std::string& text) {
    // MultiByteToWideChar fails on a length of 0.
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), size);
    return result;
}

}  // namespace mirel::tools
