// The names of the report window and the text of one report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirel {

// Both names begin with firstId in decimal, so each host instance has its own window.
std::u16string ReportWindowClass(std::int32_t firstId);
std::u16string ReportWindowTitle(std::int32_t firstId);

// "actionname=<name>&<details>", both inserted unchanged: the receiver splits them.
std::u16string ReportText(std::u16string_view actionName, std::u16string_view details);

}  // namespace mirel
