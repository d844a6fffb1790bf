// What the fuzz targets share: reading the fuzzer's bytes as UTF-16 text, and stopping
// the run on a broken property so that libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mirel::fuzz {

inline void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Little-endian UTF-16 units; an odd last byte is dropped.
inline std::u16string UnitsOf(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    return text;
}

}  // namespace mirel::fuzz
