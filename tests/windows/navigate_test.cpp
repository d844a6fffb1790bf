// NavigateUrl and NavigateMirelUrl through the real shell: ShellExecuteW starts the URL
// sink registered as the prefix's https handler, which writes the address it was given to
// this test's URL log.
#include "test_bed.h"
#include "trace_file.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirel::test;

namespace {

enum class Export { NavigateUrl, NavigateMirelUrl };

int Navigate(LibraryBed& bed, Export which, const wchar_t* address) {
    return which == Export::NavigateUrl ? bed.Library().NavigateUrl(address) : bed.Library().NavigateMirelUrl(address);
}

// The one address the handler received for one call.
std::string OpenedAddress(LibraryBed& bed, Export which, const std::wstring& address) {
    EXPECT_EQ(Navigate(bed, which, address.c_str()), 1);
    const Lines urls = bed.WaitForUrls(1);
    EXPECT_EQ(urls.size(), 1u) << "the URL handler received " << urls.size() << " addresses";
    return urls.empty() ? std::string() : urls.front();
}

struct QueryCase {
    const char* name;
    Export which;
    const wchar_t* address;
    const char* opened;
};

// CTest names the cases by what this prints.
void PrintTo(const QueryCase& testCase, std::ostream* out) { *out << testCase.name; }

class QueryWithoutComponentTest : public ::testing::TestWithParam<QueryCase> {};

// With no component both values are empty, which shows the query's shape alone.
TEST_P(QueryWithoutComponentTest, OpensTheAddressWithTheQuery) {
    LibraryBed bed(Component::None);
    EXPECT_EQ(OpenedAddress(bed, GetParam().which, GetParam().address), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, QueryWithoutComponentTest,
    ::testing::Values(
        QueryCase{"NoQuestionMark", Export::NavigateUrl, L"https://site.test/page", "https://site.test/page?passport=&sid="},
        QueryCase{"QuestionMarkLast", Export::NavigateUrl, L"https://site.test/page?", "https://site.test/page?passport=&sid="},
        QueryCase{"ExistingQuery", Export::NavigateUrl, L"https://site.test/page?x=1",
                  "https://site.test/page?x=1&passport=&sid="},
        QueryCase{"TrailingAmpersandIsDoubled", Export::NavigateUrl, L"https://site.test/page?x=1&",
                  "https://site.test/page?x=1&&passport=&sid="},
        QueryCase{"OnlyTheFirstQuestionMarkCounts", Export::NavigateUrl, L"https://site.test/a?b?",
                  "https://site.test/a?b?&passport=&sid="},
        QueryCase{"FragmentIsNotParsed", Export::NavigateUrl, L"https://site.test/page#top",
                  "https://site.test/page#top?passport=&sid="},
        QueryCase{"ExistingKeysMakeNoDifference", Export::NavigateUrl, L"https://site.test/p?passport=x&sid=y",
                  "https://site.test/p?passport=x&sid=y&passport=&sid="},
        QueryCase{"MirelNoQuestionMark", Export::NavigateMirelUrl, L"https://site.test/page",
                  "https://site.test/page?pp=&sid="},
        QueryCase{"MirelExistingQuery", Export::NavigateMirelUrl, L"https://site.test/page?x=1",
                  "https://site.test/page?x=1&pp=&sid="},
        QueryCase{"HttpToo", Export::NavigateMirelUrl, L"http://site.test/?", "http://site.test/?pp=&sid="}),
    mirel::CaseName());

struct ValuesCase {
    const char* name;
    Export which;
    const char* passport;
    const char* sessionId;
    const char* opened;
};

// CTest names the cases by what this prints.
void PrintTo(const ValuesCase& testCase, std::ostream* out) { *out << testCase.name; }

class QueryWithComponentTest : public ::testing::TestWithParam<ValuesCase> {};

// Passport and session id are percent-encoded as UTF-8, every byte but letters, digits
// and - . _ ~, so they can neither add nor hide query parameters.
TEST_P(QueryWithComponentTest, InsertsThePassportAndSessionId) {
    LibraryBed bed;
    bed.WriteConfig({{"account", Json{{"passport", GetParam().passport}}.dump()}, {"sessionId", GetParam().sessionId}});
    EXPECT_EQ(OpenedAddress(bed, GetParam().which, L"https://site.test/page?x=1"), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(
    Values, QueryWithComponentTest,
    ::testing::Values(
        ValuesCase{"Plain", Export::NavigateUrl, "10001", "S1", "https://site.test/page?x=1&passport=10001&sid=S1"},
        ValuesCase{"Mirel", Export::NavigateMirelUrl, "10001", "S1", "https://site.test/page?x=1&pp=10001&sid=S1"},
        ValuesCase{"Reserved", Export::NavigateUrl, "a&b=c#d", "s+t u",
                   "https://site.test/page?x=1&passport=a%26b%3Dc%23d&sid=s%2Bt%20u"},
        ValuesCase{"Unreserved", Export::NavigateUrl, "Az09-._~", "~_.-", "https://site.test/page?x=1&passport=Az09-._~&sid=~_.-"},
        ValuesCase{"NonAsciiAsUtf8", Export::NavigateUrl, "\xC3\xA9\xE4\xB8\xAD", "/?%",
                   "https://site.test/page?x=1&passport=%C3%A9%E4%B8%AD&sid=%2F%3F%25"}),
    mirel::CaseName());

TEST(Navigate, SessionIdIsAskedForWithThePassport) {
    LibraryBed bed;
    bed.WriteConfig({{"account", R"({"passport":"p 1"})"}, {"sessionId", "S"}});
    bed.Library().Init(L"3&4");
    OpenedAddress(bed, Export::NavigateUrl, L"https://site.test/");
    EXPECT_EQ(bed.ComponentLog(),
              (Lines{"load", "factory IMirelUserInfo", "Initialize IMirelUserInfo 3 4", "factory IMirelServer",
                     "Initialize IMirelServer 3 4", "GetAccountRecord", "GetSessionId passport=p 1 zero=0 status=65537000",
                     "Uninitialize IMirelServer", "Release IMirelServer", "Uninitialize IMirelUserInfo",
                     "Release IMirelUserInfo", "unload"}));
}

TEST(Navigate, OnlyTheServerAvailable) {
    LibraryBed bed;
    bed.WriteConfig({{"account", R"({"passport":"p"})"}, {"sessionId", "S"}, {"userInfo", {{"factory", "fail"}}}});
    EXPECT_EQ(OpenedAddress(bed, Export::NavigateUrl, L"https://site.test/"), "https://site.test/?passport=&sid=S");
    const Lines log = bed.ComponentLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "GetSessionId passport= zero=0 status=65537000"), log.end());
}

struct ServerFailureCase {
    const char* name;
    Json server;
    Lines serverLog;  // the server's lines between the user info's Initialize and its Uninitialize
};

// CTest names the cases by what this prints.
void PrintTo(const ServerFailureCase& testCase, std::ostream* out) { *out << testCase.name; }

class ServerFailureTest : public ::testing::TestWithParam<ServerFailureCase> {};

TEST_P(ServerFailureTest, OpensTheAddressWithAnEmptySessionId) {
    LibraryBed bed;
    bed.WriteConfig({{"account", R"({"passport":"p"})"}, {"sessionId", "S"}, {"server", GetParam().server}});
    bed.Library().Init(L"3&4");
    EXPECT_EQ(OpenedAddress(bed, Export::NavigateUrl, L"https://site.test/"), "https://site.test/?passport=p&sid=");
    Lines expected{"load", "factory IMirelUserInfo", "Initialize IMirelUserInfo 3 4"};
    expected.insert(expected.end(), GetParam().serverLog.begin(), GetParam().serverLog.end());
    expected.insert(expected.end(), {"GetAccountRecord", "Uninitialize IMirelUserInfo", "Release IMirelUserInfo", "unload"});
    EXPECT_EQ(bed.ComponentLog(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Server, ServerFailureTest,
    ::testing::Values(
        ServerFailureCase{"FactoryFails", {{"factory", "fail"}}, {"factory IMirelServer"}},
        ServerFailureCase{"FactoryGivesNull", {{"factory", "null"}}, {"factory IMirelServer"}},
        ServerFailureCase{"FactoryFailsButWritesThePointer",
                          {{"factory", "fail-with-pointer"}},
                          {"factory IMirelServer", "Uninitialize IMirelServer", "Release IMirelServer"}},
        ServerFailureCase{"InitializeFails",
                          {{"initialize", "fail"}},
                          {"factory IMirelServer", "Initialize IMirelServer 3 4", "Uninitialize IMirelServer",
                           "Release IMirelServer"}}),
    mirel::CaseName());

// The session id string holds a NUL: only the units before it count.
TEST(Navigate, SessionIdEndsAtItsFirstNul) {
    LibraryBed bed;
    bed.WriteConfig({{"account", R"({"passport":"p"})"}, {"sessionId", std::string("S1\0hidden", 9)}});
    EXPECT_EQ(OpenedAddress(bed, Export::NavigateUrl, L"https://site.test/"), "https://site.test/?passport=p&sid=S1");
}

// A component whose strings have no NUL at the end of their length: the library reads
// each within its length, so nothing that follows it reaches the address, the user
// info or the trace, which counts the units of the length alone.
TEST(Navigate, StringsAreReadWithinTheirLength) {
    LibraryBed bed;
    const Json unterminated = {{"strings", "unterminated"}};
    bed.WriteConfig({{"account", SmallAccountRecord}, {"sessionId", "S-1"}, {"userInfo", unterminated},
                     {"server", unterminated}});
    const TraceFile trace(bed.Folder() + L"trace.log");
    EXPECT_EQ(OpenedAddress(bed, Export::NavigateUrl, L"https://site.test/"), "https://site.test/?passport=p&sid=S-1");
    mirel::UniqueBstr info;
    ASSERT_EQ(bed.Library().GetUserInfo(info.Put()), 1);
    EXPECT_EQ(mirel::BstrText(info.Get()), LR"({"email":"e","endtime":"0000-00-00 00:00:00","passport":"p"})");
    const Lines events = trace.Events();
    for (const char* event : {"NavigateUrl: the account record is a JSON object of 28 units",
                              "NavigateUrl: IMirelServer: GetSessionId returned 0x00000000 (S_OK), a session id of 3 units",
                              "GetUserInfo: the account record is a JSON object of 28 units"}) {
        EXPECT_NE(std::find(events.begin(), events.end(), event), events.end()) << event;
    }
    EXPECT_EQ(trace.Bytes().find("beyond"), std::string::npos) << trace.Bytes();
}

// Longer than any small fixed buffer, but short of about 1000 units: Wine 8's own
// ShellExecuteW overruns its stack on longer addresses.
TEST(Navigate, LongAddressAndValuesArriveWhole) {
    LibraryBed bed;
    const std::string passport(150, 'p');
    const std::string sessionId(150, 's');
    bed.WriteConfig({{"account", Json{{"passport", passport}}.dump()}, {"sessionId", sessionId}});
    const std::string address = "https://site.test/" + std::string(350, 'a') + "?x=1";
    EXPECT_EQ(OpenedAddress(bed, Export::NavigateUrl, FromUtf8(address)),
              address + "&passport=" + passport + "&sid=" + sessionId);
}

TEST(Navigate, NoSessionIdGivesAnEmptyOne) {
    LibraryBed bed;
    bed.WriteConfig({{"account", R"({"passport":"p"})"}});
    EXPECT_EQ(OpenedAddress(bed, Export::NavigateMirelUrl, L"https://site.test/"), "https://site.test/?pp=p&sid=");
}

TEST(Navigate, NoComponentFactory) {
    LibraryBed bed(Component::NoFactory);
    EXPECT_EQ(OpenedAddress(bed, Export::NavigateUrl, L"https://site.test/"), "https://site.test/?passport=&sid=");
    // Each of the two wrappers loads the file, finds no factory and unloads it again.
    EXPECT_EQ(bed.ComponentLog(), (Lines{"load", "unload", "load", "unload"}));
}

TEST(Navigate, CurrentDirectoryIsTheLibraryFolderAfterwards) {
    LibraryBed bed(Component::None);
    TempFolder elsewhere;
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.Path().c_str()));
    OpenedAddress(bed, Export::NavigateUrl, L"https://site.test/");
    EXPECT_TRUE(SameFolder(CurrentDirectory(), bed.Folder())) << ToUtf8(CurrentDirectory());
    SetCurrentDirectoryW(bed.Folder().c_str());
}

// An empty or null address gives 0 and does nothing. The shell starts its handler
// asynchronously, so a marker address opened afterwards shows nothing came before it.
TEST(Navigate, EmptyOrNullAddressDoesNothing) {
    LibraryBed bed;
    bed.WriteConfig({{"account", R"({"passport":"p"})"}});
    for (const Export which : {Export::NavigateUrl, Export::NavigateMirelUrl}) {
        EXPECT_EQ(Navigate(bed, which, L""), 0);
        EXPECT_EQ(Navigate(bed, which, nullptr), 0);
    }
    EXPECT_TRUE(bed.ComponentLog().empty());
    EXPECT_EQ(OpenedAddress(bed, Export::NavigateUrl, L"https://site.test/marker"),
              "https://site.test/marker?passport=p&sid=");
}

}  // namespace
