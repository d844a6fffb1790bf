// The std::string forms of platform/utf8.h: the UTF-16 of the Win32 API to and from the
// UTF-8 of the tools' output and logs.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace mirel::tools {

inline std::string ToUtf8(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    ForEachUtf8(text.data(), text.size(), [&bytes](const Utf8Char& character) {
        bytes.append(character.bytes, character.count);
        return true;
    });
    return bytes;
}

inline std::wstring FromUtf8(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    ForEachUtf16(bytes.data(), bytes.size(), [&text](const Utf16Char& character) {
        text.append(character.units, character.units + character.count);
    });
    return text;
}

}  // namespace mirel::tools
