#include "formats/report_text.h"

#include "formats/text_units.h"

namespace mirel {
namespace {

constexpr std::u16string_view ClassNameSuffix = u"\\{6061D8CD-432E-49ae-B85B-A7AF956E374D}";
constexpr std::u16string_view WindowTitleSuffix = u"\\{61A9EBE0-223E-4e46-94D6-CF86EAF25903}";

}  // namespace

std::u16string ReportWindowClass(std::int32_t firstId) {
    return DecimalText(firstId).append(ClassNameSuffix);
}

std::u16string ReportWindowTitle(std::int32_t firstId) {
    return DecimalText(firstId).append(WindowTitleSuffix);
}

std::u16string ReportText(std::u16string_view actionName, std::u16string_view details) {
    std::u16string text = u"actionname=";
    text.reserve(text.size() + actionName.size() + 1 + details.size());
    text.append(actionName).append(1, u'&').append(details);
    return text;
}

}  // namespace mirel
