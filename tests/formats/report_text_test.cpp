#include "formats/report_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/case_name.h"

namespace mirel {
namespace {

struct NamesCase {
    const char* name;
    std::int32_t firstId;
    std::u16string className;
    std::u16string title;
};

class ReportWindowNamesTest : public testing::TestWithParam<NamesCase> {};

TEST_P(ReportWindowNamesTest, BeginWithFirstIdThenBackslash) {
    const NamesCase& c = GetParam();
    EXPECT_EQ(ReportWindowClass(c.firstId), c.className);
    EXPECT_EQ(ReportWindowTitle(c.firstId), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, ReportWindowNamesTest,
    testing::Values(
        NamesCase{"Positive", 1234, u"1234\\{6061D8CD-432E-49ae-B85B-A7AF956E374D}",
                  u"1234\\{61A9EBE0-223E-4e46-94D6-CF86EAF25903}"},
        NamesCase{"Zero", 0, u"0\\{6061D8CD-432E-49ae-B85B-A7AF956E374D}",
                  u"0\\{61A9EBE0-223E-4e46-94D6-CF86EAF25903}"},
        NamesCase{"Negative", -7, u"-7\\{6061D8CD-432E-49ae-B85B-A7AF956E374D}",
                  u"-7\\{61A9EBE0-223E-4e46-94D6-CF86EAF25903}"},
        NamesCase{"Lowest", -2147483647 - 1, u"-2147483648\\{6061D8CD-432E-49ae-B85B-A7AF956E374D}",
                  u"-2147483648\\{61A9EBE0-223E-4e46-94D6-CF86EAF25903}"}),
    CaseName());

struct ReportCase {
    const char* name;
    std::u16string actionName;
    std::u16string details;
    std::u16string text;
};

class ReportTextTest : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportTextTest, InsertsBothTextsUnchanged) {
    const ReportCase& c = GetParam();
    EXPECT_EQ(ReportText(c.actionName, c.details), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReportTextTest,
    testing::Values(ReportCase{"Plain", u"Open", u"x=1", u"actionname=Open&x=1"},
                    ReportCase{"Separators", u"a&b=c", u"d=e&f", u"actionname=a&b=c&d=e&f"},
                    ReportCase{"EscapesAndUnicode", u"%41 +", u"\u00E9\U0001F600", u"actionname=%41 +&\u00E9\U0001F600"}),
    CaseName());

}  // namespace
}  // namespace mirel
