#include "tools/mirelcore/call_log.h"

#include "tools/mirelcore/win_text.h"

#include "platform/append_in_turn.h"

namespace mirelcore {

LogLine& LogLine::Add(std::int32_t number) {
    char digits[12];
    std::size_t at = sizeof digits;
    // Through the unsigned magnitude, so that the lowest value has one too.
    std::uint32_t magnitude = number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
    do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) digits[--at] = '-';
    line_.Append(digits + at, sizeof digits - at);
    return *this;
}

LogLine& LogLine::Add(const wchar_t* text) {
    if (text == nullptr) return Add("(null)");
    AppendUtf16(line_, text);
    return *this;
}

void LogLine::Write() {
    WideText path;
    if (!EnvironmentValue(L"MIRELCORE_LOG", path) || path.Size() == 0) return;
    line_.Append('\n');
    if (!line_.Failed()) mirel::AppendInTurn(path.Data(), line_.Data(), static_cast<DWORD>(line_.Size()));
}

}  // namespace mirelcore
