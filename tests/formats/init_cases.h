// Init's text and the two ids read from it. One table, run against the text logic
// natively and through the real DLL under Wine.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace mirel::cases {

struct InitCase {
    const char* name;
    std::u16string text;
    std::int32_t firstId;
    std::int32_t secondId;
};

// GoogleTest shows a case by its name rather than a dump of its bytes.
inline void PrintTo(const InitCase& c, std::ostream* out) { *out << c.name; }

// No fixed-size buffer may cut or overrun a long text.
inline const std::u16string ManyDigits =
    std::u16string(100000, u'9') + u"&" + std::u16string(100000, u'0') + u"42";

inline const InitCase InitCases[] = {
    {"BothIds", u"12&34", 12, 34},
    {"NoAmpersandIsSecondIdOnly", u"123", 0, 123},
    {"EmptyFirstPart", u"&34", 0, 34},
    {"EmptySecondPart", u"12&", 12, 0},
    {"LoneAmpersand", u"&", 0, 0},
    {"OnlyFirstAmpersandSplits", u"12&34&56", 12, 34},
    {"SpacesAroundNumbers", u" 12 & 34 ", 12, 34},
    {"OtherLeadingWhiteSpace", u"\t\n\v\f\r12&\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000 34",
     12, 34},
    {"UnicodeWhiteSpaceBeforeSign", u"\u00A0\u300012&\u2028\u2003-34", 12, -34},
    {"NotWhiteSpace", u"\u200B12&\u008534", 0, 0},
    {"Signs", u"-5&+7", -5, 7},
    {"NegativeFirst", u"-7&1", -7, 1},
    {"SignAloneIsZero", u"-&+", 0, 0},
    {"DoubleSignIsZero", u"--5&+-7", 0, 0},
    {"SignThenSpaceIsZero", u"- 5&+ 7", 0, 0},
    {"LettersAreZero", u"ab&cd", 0, 0},
    {"DigitsThenLetters", u"12ab&34cd", 12, 34},
    {"LettersThenDigits", u"a12&b34", 0, 0},
    // The platform's wcstol reads some of these as digits.
    {"NonAsciiDigitsAreNotDigits", u"\uFF11&\u0661", 0, 0},
    {"OtherScriptsDigitsAreNotDigits", u"\u0661\u0662&\uFF13\uFF14", 0, 0},
    {"LeadingZeros", u"007&0034", 7, 34},
    {"Limits", u"2147483647&-2147483648", 2147483647, -2147483647 - 1},
    {"JustBeyondLimits", u"2147483648&-2147483649", 2147483647, -2147483647 - 1},
    {"OverlongNumbers", u"99999999999999999999999&-99999999999999999999999", 2147483647,
     -2147483647 - 1},
    {"OverlongWithTrailingText", u"4294967296x&-4294967296x", 2147483647, -2147483647 - 1},
    {"VeryLongText", ManyDigits, 2147483647, 42},
    {"EmptyText", u"", 0, 0},
};

}  // namespace mirel::cases
