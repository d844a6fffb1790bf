#include "formats/text_units.h"

#include <string>

namespace mirel {

std::u16string DecimalText(std::int32_t value) { return FromAscii(std::to_string(value).c_str()); }

std::u16string FromAscii(const char* ascii) {
    std::u16string text;
    for (; *ascii != '\0'; ++ascii) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*ascii)));
    return text;
}

}  // namespace mirel
