#include "formats/navigation_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/case_name.h"

namespace mirel {
namespace {

struct AddressCase {
    const char* name;
    std::u16string address;
    PassportKey key;
    std::u16string passport;
    std::u16string sessionId;
    std::u16string opened;
};

class SignedInAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(SignedInAddressTest, AppendsQueryAfterFirstQuestionMark) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(SignedInAddress(c.address, c.key, c.passport, c.sessionId), c.opened);
}

constexpr PassportKey Url = PassportKey::Passport;
constexpr PassportKey MirelUrl = PassportKey::Pp;

const AddressCase AddressCases[] = {
    // Empty values, as when no component is available.
    {"NoQuestionMark", u"page", Url, u"", u"", u"page?passport=&sid="},
    {"QuestionMarkLast", u"page?", Url, u"", u"", u"page?passport=&sid="},
    {"ExistingQuery", u"page?x=1", Url, u"", u"", u"page?x=1&passport=&sid="},
    {"TrailingAmpersandIsDoubled", u"page?x=1&", Url, u"", u"", u"page?x=1&&passport=&sid="},
    {"OnlyFirstQuestionMarkCounts", u"a?b?", Url, u"", u"", u"a?b?&passport=&sid="},
    {"FragmentIsNotParsed", u"page#top", Url, u"", u"", u"page#top?passport=&sid="},
    {"ExistingKeysAreKept", u"p?passport=x&sid=y", Url, u"", u"",
     u"p?passport=x&sid=y&passport=&sid="},
    {"MirelNoQuestionMark", u"page", MirelUrl, u"", u"", u"page?pp=&sid="},
    {"MirelQuestionMarkLast", u"page?", MirelUrl, u"", u"", u"page?pp=&sid="},
    {"MirelExistingQuery", u"page?x=1", MirelUrl, u"", u"", u"page?x=1&pp=&sid="},
    // Values present: each right after its "=".
    {"Values", u"https://example.test/a", Url, u"10001", u"S1d", u"https://example.test/a?passport=10001&sid=S1d"},
    {"MirelValues", u"https://example.test/a?x=1", MirelUrl, u"10001", u"S1d",
     u"https://example.test/a?x=1&pp=10001&sid=S1d"},
    {"ValuesCannotAddParameters", u"page?x=1", Url, u"a&b=c", u"1+2 #3",
     u"page?x=1&passport=a%26b%3Dc&sid=1%2B2%20%233"},
    {"AddressIsNotEncoded", u"p q?\u00E9=1 2", Url, u"\u00E9", u"",
     u"p q?\u00E9=1 2&passport=%C3%A9&sid="},
    {"OnlyPassport", u"page", Url, u"p", u"", u"page?passport=p&sid="},
    {"OnlySessionId", u"page", MirelUrl, u"", u"s", u"page?pp=&sid=s"},
};

INSTANTIATE_TEST_SUITE_P(Addresses, SignedInAddressTest, testing::ValuesIn(AddressCases),
                         CaseName());

struct EncodeCase {
    const char* name;
    std::u16string text;
    std::u16string encoded;
};

class PercentEncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(PercentEncodeTest, EncodesUtf8BytesOfAllButUnreserved) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(PercentEncode(c.text), c.encoded);
}

const EncodeCase EncodeCases[] = {
    {"Empty", u"", u""},
    {"UnreservedStayAsTheyAre", u"AZaz09-._~", u"AZaz09-._~"},
    {"QuerySyntax", u"&=#?/", u"%26%3D%23%3F%2F"},
    {"PlusAndSpace", u"+ ", u"%2B%20"},
    {"PercentItself", u"%41", u"%2541"},
    {"ControlAndNul", std::u16string(u"\x01\x7F") + u'\0', u"%01%7F%00"},
    {"TwoByteUtf8", u"\u00E9\u07FF", u"%C3%A9%DF%BF"},
    {"ThreeByteUtf8", u"\u0800\u20AC\uFFFF", u"%E0%A0%80%E2%82%AC%EF%BF%BF"},
    {"SurrogatePair", u"\U0001F600", u"%F0%9F%98%80"},
    {"HighestCodePoint", u"\U0010FFFF", u"%F4%8F%BF%BF"},
    // A lone surrogate has no UTF-8 form: it becomes U+FFFD.
    {"LoneHighSurrogate", std::u16string{u'a', char16_t(0xD83D), u'b'}, u"a%EF%BF%BDb"},
    {"LoneLowSurrogate", std::u16string{char16_t(0xDE00)}, u"%EF%BF%BD"},
    {"HighSurrogateAtEnd", std::u16string{u'a', char16_t(0xD83D)}, u"a%EF%BF%BD"},
    {"ReversedPair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, u"%EF%BF%BD%EF%BF%BD"},
};

INSTANTIATE_TEST_SUITE_P(Texts, PercentEncodeTest, testing::ValuesIn(EncodeCases),
                         CaseName());

}  // namespace
}  // namespace mirel
