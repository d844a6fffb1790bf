// The opt-in trace through the real DLL: the line each failure path leaves, switching
// it on and off while the library stays loaded, a trace file that cannot be opened,
// the values it must never hold, and whole lines from threads of two processes at once.
#include "test_bed.h"
#include "debugged_run.h"
#include "trace_file.h"
#include "tests/case_name.h"
#include "formats/report_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

using namespace mirel::test;
using mirel::tools::ReportAnswer;
using mirel::tools::ReportWindow;

namespace {

// Replaces every "{folder}" with the test folder, as the loader writes it.
Lines WithFolder(Lines lines, const std::wstring& folder) {
    // The folder's path ends in a backslash, so "{folder}mirelcore.dll" in an expected line needs
    // none of its own.
    const std::string path = ToUtf8(folder);
    for (std::string& line : lines) {
        // The 8 is the length of "{folder}". The search starts over from the line's beginning
        // after each replacement, so a line that holds the mark twice, as the error 193 lines do,
        // gets both filled in. It ends because the path put in does not hold the mark itself.
        for (size_t at; (at = line.find("{folder}")) != std::string::npos;) line.replace(at, 8, path);
    }
    return lines;
}

// One GetUserInfo call: which component lies beside the library, what its config says, and the
// complete list of events expected, in order, with "{folder}" where the test folder's path will
// stand.
struct LoadCase {
    const char* name;
    Component component;
    Json config;
    Lines events;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its
// messages; without it, it would dump the bytes of the struct.
void PrintTo(const LoadCase& testCase, std::ostream* out) { *out << testCase.name; }

class TraceOfGetUserInfoTest : public ::testing::TestWithParam<LoadCase> {};

// Every line of one call, so that each failure is seen with what led up to it.
TEST_P(TraceOfGetUserInfoTest, SaysWhatHappened) {
    // The case picks the component here, since the bed fills its folder and loads the library in
    // its constructor; the config can still be written later because the component is loaded
    // during the call.
    LibraryBed bed(GetParam().component);
    bed.WriteConfig(GetParam().config);
    // Init comes before the trace is switched on, so its own two lines stay out of the comparison.
    // The ids 5 and 6 come back in the expected "Initialize(5, 6)" lines.
    bed.Library().Init(L"5&6");
    const TraceFile trace(bed.Folder() + L"trace.log");
    // The result is not checked here because the trace's last line, "returns 0" or "returns 1",
    // states it.
    bed.Library().GetUserInfoResult();
    // The whole list is compared, so an extra line or a changed order fails the case just as a
    // missing line does.
    EXPECT_EQ(trace.Events(), WithFolder(GetParam().events, bed.Folder()));
}

// The "Loaded" case has to stay first: two later tests take loadCases[0].events as the lines of
// one successful call, and they use the same record and ids. Its 28 units are the length of
// {"passport":"p","email":"e"}. In the failing cases the list stops at the step that failed,
// followed directly by "returns 0", which shows that no later step was tried.
const LoadCase loadCases[] = {
    {"Loaded", Component::Normal, {{"account", SmallAccountRecord}},
     {"GetUserInfo: IMirelUserInfo: loaded {folder}mirelcore.dll",
      "GetUserInfo: IMirelUserInfo: MirelGetClassObject returned 0x00000000 (S_OK)",
      "GetUserInfo: IMirelUserInfo: Initialize(5, 6) returned 0x00000000 (S_OK)",
      "GetUserInfo: the account record is a JSON object of 28 units", "GetUserInfo: returns 1"}},
    {"ComponentAbsent", Component::None, {{"account", SmallAccountRecord}},
     {"GetUserInfo: IMirelUserInfo: cannot load {folder}mirelcore.dll: error 126 (Module not found)",
      "GetUserInfo: IMirelUserInfo: falling back to the bare name, in the system's search order",
      "GetUserInfo: IMirelUserInfo: cannot load mirelcore.dll: error 126 (Module not found)", "GetUserInfo: returns 0"}},
    {"NoFactory", Component::NoFactory, {{"account", SmallAccountRecord}},
     {"GetUserInfo: IMirelUserInfo: loaded {folder}mirelcore.dll",
      "GetUserInfo: IMirelUserInfo: the component has no MirelGetClassObject: error 127 (Procedure not found)", "GetUserInfo: returns 0"}},
    {"FactoryFails", Component::Normal, {{"account", SmallAccountRecord}, {"userInfo", {{"factory", "fail"}}}},
     {"GetUserInfo: IMirelUserInfo: loaded {folder}mirelcore.dll",
      "GetUserInfo: IMirelUserInfo: MirelGetClassObject returned 0x80004005 (E_FAIL), no interface", "GetUserInfo: returns 0"}},
    {"FactoryGivesNull", Component::Normal, {{"account", SmallAccountRecord}, {"userInfo", {{"factory", "null"}}}},
     {"GetUserInfo: IMirelUserInfo: loaded {folder}mirelcore.dll",
      "GetUserInfo: IMirelUserInfo: MirelGetClassObject returned 0x00000000 (S_OK), no interface", "GetUserInfo: returns 0"}},
    {"FactoryFailsButWritesThePointer", Component::Normal,
     {{"account", SmallAccountRecord}, {"userInfo", {{"factory", "fail-with-pointer"}}}},
     {"GetUserInfo: IMirelUserInfo: loaded {folder}mirelcore.dll",
      "GetUserInfo: IMirelUserInfo: MirelGetClassObject returned 0x80004005 (E_FAIL)", "GetUserInfo: returns 0"}},
    {"InitializeFails", Component::Normal, {{"account", SmallAccountRecord}, {"userInfo", {{"initialize", "fail"}}}},
     {"GetUserInfo: IMirelUserInfo: loaded {folder}mirelcore.dll",
      "GetUserInfo: IMirelUserInfo: MirelGetClassObject returned 0x00000000 (S_OK)",
      "GetUserInfo: IMirelUserInfo: Initialize(5, 6) returned 0x80004005 (E_FAIL)", "GetUserInfo: returns 0"}},
    {"InitializeFailsWithASystemError", Component::Normal,
     {{"account", SmallAccountRecord}, {"userInfo", {{"initialize", "0x80070002"}}}},
     {"GetUserInfo: IMirelUserInfo: loaded {folder}mirelcore.dll",
      "GetUserInfo: IMirelUserInfo: MirelGetClassObject returned 0x00000000 (S_OK)",
      "GetUserInfo: IMirelUserInfo: Initialize(5, 6) returned 0x80070002 (File not found)", "GetUserInfo: returns 0"}},
    // A code of the interface's own, which the system has no text for.
    {"InitializeFailsWithAnotherCode", Component::Normal,
     {{"account", SmallAccountRecord}, {"userInfo", {{"initialize", "0x8004FFFF"}}}},
     {"GetUserInfo: IMirelUserInfo: loaded {folder}mirelcore.dll",
      "GetUserInfo: IMirelUserInfo: MirelGetClassObject returned 0x00000000 (S_OK)",
      "GetUserInfo: IMirelUserInfo: Initialize(5, 6) returned 0x8004FFFF", "GetUserInfo: returns 0"}},
    // A success of the component's own: no system text, which would be another code's.
    {"InitializeSucceedsWithAnotherCode", Component::Normal,
     {{"account", SmallAccountRecord}, {"userInfo", {{"initialize", "0x00000002"}}}},
     {"GetUserInfo: IMirelUserInfo: loaded {folder}mirelcore.dll",
      "GetUserInfo: IMirelUserInfo: MirelGetClassObject returned 0x00000000 (S_OK)",
      "GetUserInfo: IMirelUserInfo: Initialize(5, 6) returned 0x00000002",
      "GetUserInfo: the account record is a JSON object of 28 units", "GetUserInfo: returns 1"}},
    {"NoAccountRecord", Component::Normal, {{"account", nullptr}},
     {"GetUserInfo: IMirelUserInfo: loaded {folder}mirelcore.dll",
      "GetUserInfo: IMirelUserInfo: MirelGetClassObject returned 0x00000000 (S_OK)",
      "GetUserInfo: IMirelUserInfo: Initialize(5, 6) returned 0x00000000 (S_OK)",
      "GetUserInfo: IMirelUserInfo: GetAccountRecord returned 0x00000001 (S_FALSE), no account record",
      "GetUserInfo: returns 0"}},
};

// The name generator's results become part of the test names, so two cases of one table must not
// share a name, and GoogleTest takes only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Component, TraceOfGetUserInfoTest, ::testing::ValuesIn(loadCases),
                         mirel::CaseName());

// The component's own lines are the same in every case below: only the record differs.
struct RecordCase {
    const char* name;
    // The account record's text as the component hands it over, which need not be JSON at all.
    const char* record;
    // The fourth event of the call, without the "GetUserInfo: " that the test puts before it.
    const char* event;
};

void PrintTo(const RecordCase& testCase, std::ostream* out) { *out << testCase.name; }

class TraceOfRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(TraceOfRecordTest, SaysWhyItsValuesAreEmpty) {
    LibraryBed bed;
    // The record goes into the config as a JSON string and is escaped there, so the config itself
    // stays valid however broken the record is, and the error is met only when the library reads
    // the record.
    bed.WriteConfig({{"account", GetParam().record}});
    const TraceFile trace(bed.Folder() + L"trace.log");
    // A record that cannot be parsed does not fail the call: it still gives 1, as it does for a
    // good record.
    EXPECT_EQ(bed.Library().GetUserInfoResult(), 1);
    const Lines events = trace.Events();
    // The five events are the loaded component, MirelGetClassObject, Initialize, the record and
    // the result. The indexes below rely on that count, so the test ends here if it differs and
    // prints what it got.
    ASSERT_EQ(events.size(), 5u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[3], std::string("GetUserInfo: ") + GetParam().event);
    EXPECT_EQ(events[4], "GetUserInfo: returns 1");
}

INSTANTIATE_TEST_SUITE_P(
    Records, TraceOfRecordTest,
    ::testing::Values(
        RecordCase{"NotJson", "not json", "the account record (8 units) is no JSON object: parse error 1 (expected an object ('{')) at line 1, column 1"},
        RecordCase{"Empty", "", "the account record (0 units) is no JSON object: parse error 1 (expected an object ('{')) at line 1, column 1"},
        RecordCase{"BrokenOnTheSecondLine", "{\"a\":1,\n \"b\" 2}",
                   "the account record (15 units) is no JSON object: parse error 6 (expected ':' after the member key) at line 2, column 6"},
        RecordCase{"Array", R"(["p"])", "the account record (5 units) is no JSON object but an array"},
        RecordCase{"Text", R"("p")", "the account record (3 units) is no JSON object but a string"}),
    mirel::CaseName());

// An object whose members are of other types than GetUserInfo takes: each such member
// is named with both types, and the result is what it is without the trace.
struct MistypedCase {
    const char* name;
    const char* record;
    // Without the "GetUserInfo: " prefix, in the order in which the library looks at the members.
    Lines events;  // between the record's line and the result
    // The exact text the call returns, compared as a string, so the order of its members and its
    // spacing count too.
    const wchar_t* userInfo;
};

void PrintTo(const MistypedCase& testCase, std::ostream* out) { *out << testCase.name; }

// Checks two things of one call together: that the returned text has the empty value or the zero
// in place of each mistyped member, and that the trace explains each of them.
class TraceOfMistypedMembersTest : public ::testing::TestWithParam<MistypedCase> {};

TEST_P(TraceOfMistypedMembersTest, NamesEachWithItsTypes) {
    LibraryBed bed;
    bed.WriteConfig({{"account", GetParam().record}});
    const TraceFile trace(bed.Folder() + L"trace.log");
    // The string is kept here instead of being dropped by GetUserInfoResult, because its text is
    // compared as well.
    mirel::UniqueBstr info;
    ASSERT_EQ(bed.Library().GetUserInfo(info.Put()), 1);
    EXPECT_EQ(mirel::BstrText(info.Get()), GetParam().userInfo);
    const Lines events = trace.Events();
    // Five is the least a successful call leaves; each mistyped member adds one more line between
    // the record's line and the result.
    ASSERT_GE(events.size(), 5u) << ::testing::PrintToString(events);
    // strlen counts bytes and the trace counts units; the two agree because the records in this
    // table are plain ASCII. A record with other characters would need another count.
    EXPECT_EQ(events[3], "GetUserInfo: the account record is a JSON object of " + std::to_string(std::strlen(GetParam().record)) + " units");
    Lines expected;
    for (const std::string& event : GetParam().events) expected.push_back("GetUserInfo: " + event);
    expected.push_back("GetUserInfo: returns 1");
    // Everything after the record's line is compared, so a line that should not be there fails the
    // case too. "MissingMembers" relies on this: its list is empty and only the result may follow.
    EXPECT_EQ(Lines(events.begin() + 4, events.end()), expected);
}

// In "FieldsAndEmail" only wMonth has the right type, so the time reads 0000-03-00 00:00:00: the
// year given as "2027" becomes 0 while the month 3 is kept. The passport is missing there and
// reads as empty without a line, whereas the email that is present as null gets one.
INSTANTIATE_TEST_SUITE_P(
    Records, TraceOfMistypedMembersTest,
    ::testing::Values(
        MistypedCase{"PassportAsNumber", R"({"passport":42,"email":"e"})",
                     {"the account record's passport is a number, not a string: reads as empty"},
                     LR"({"email":"e","endtime":"0000-00-00 00:00:00","passport":""})"},
        MistypedCase{"EndTimeAsText", R"({"passport":"p","endtime":"2027-03-31 23:59:59"})",
                     {"the account record's endtime is a string, not an object: its fields read as 0"},
                     LR"({"email":"","endtime":"0000-00-00 00:00:00","passport":"p"})"},
        MistypedCase{"FieldsAndEmail",
                     R"({"email":null,"endtime":{"wYear":"2027","wMonth":3,"wDay":true,"wSecond":[59]}})",
                     {"the account record's email is null, not a string: reads as empty",
                      "the account record's endtime.wYear is a string, not a number: reads as 0",
                      "the account record's endtime.wDay is a truth value, not a number: reads as 0",
                      "the account record's endtime.wSecond is an array, not a number: reads as 0"},
                     LR"({"email":"","endtime":"0000-03-00 00:00:00","passport":""})"},
        // Missing members are no surprise: they read as nothing without a line.
        MistypedCase{"MissingMembers", R"({"endtime":{}})", {},
                     LR"({"email":"","endtime":"0000-00-00 00:00:00","passport":""})"}),
    mirel::CaseName());

// The development component writes into the same trace what it cannot use of its
// config, marked as its own, between the loader's lines: the whole call as a user sees it.
struct ConfigCase {
    const char* name;
    // The config file's exact bytes; a null pointer means that there is no file, which is a
    // different case from an empty one.
    const char* bytes;
    Lines said;  // after "mirelcore.dll (development): config {folder}mirelcore.json: "
    // The lines that follow MirelGetClassObject, down to the result.
    Lines after;
};

void PrintTo(const ConfigCase& testCase, std::ostream* out) { *out << testCase.name; }

class TraceOfComponentConfigTest : public ::testing::TestWithParam<ConfigCase> {};

// What follows whenever the config gives no account record: the component is still created and
// initialized with success, and only GetAccountRecord reports S_FALSE, which makes the call return
// 0.
const Lines noRecord = {"GetUserInfo: IMirelUserInfo: Initialize(5, 6) returned 0x00000000 (S_OK)",
                        "GetUserInfo: IMirelUserInfo: GetAccountRecord returned 0x00000001 (S_FALSE), no account record",
                        "GetUserInfo: returns 0"};

TEST_P(TraceOfComponentConfigTest, SaysWhatItCannotUse) {
    LibraryBed bed;
    bed.Library().Init(L"5&6");
    // The null case has to be taken apart first, since WriteUtf8File takes a std::string and none
    // can be made from a null pointer.
    if (GetParam().bytes != nullptr) {
        WriteUtf8File(bed.Folder() + L"mirelcore.json", GetParam().bytes);
    } else {
        // The bed starts with an empty config in place, so a missing one has to be made by
        // deleting it.
        DeleteFileW((bed.Folder() + L"mirelcore.json").c_str());
    }
    const TraceFile trace(bed.Folder() + L"trace.log");
    bed.Library().GetUserInfoResult();
    // The expected list is put together in the order of the call: the loader's line, then what the
    // component says of its config, then the loader's lines again. The component's lines therefore
    // have to come before MirelGetClassObject returns, and with nothing to say the list is the
    // plain one.
    Lines expected{"GetUserInfo: IMirelUserInfo: loaded {folder}mirelcore.dll"};
    for (const std::string& said : GetParam().said) {
        expected.push_back("mirelcore.dll (development): config {folder}mirelcore.json: " + said);
    }
    expected.push_back("GetUserInfo: IMirelUserInfo: MirelGetClassObject returned 0x00000000 (S_OK)");
    expected.insert(expected.end(), GetParam().after.begin(), GetParam().after.end());
    EXPECT_EQ(trace.Events(), WithFolder(expected, bed.Folder()));
}

// In "Truncated" the text is 29 characters long, its last brace closing the inner object alone, so
// the error is at column 30, just past the end and still inside the outer object. A member of
// another type is less serious than a broken file: "initialize" falls back to "ok", the record
// "{}" of 2 units is still used, and the call gives 1.
INSTANTIATE_TEST_SUITE_P(
    Configs, TraceOfComponentConfigTest,
    ::testing::Values(
        ConfigCase{"Missing", nullptr, {"missing: error 2 (File not found)"}, noRecord},
        ConfigCase{"Empty", "", {"not JSON: the file is empty"}, noRecord},
        ConfigCase{"Truncated", "{\"account\": {\"passport\": \"p\"}",
                   {"not JSON at line 1, column 30: the file ends inside an object"}, noRecord},
        ConfigCase{"Array", "[1,2]", {"not a JSON object but an array"}, noRecord},
        ConfigCase{"MemberOfAnotherType", "{\"account\": \"{}\", \"userInfo\": {\"initialize\": 2}}",
                   {"userInfo.initialize is a number, not a string: taken as \"ok\""},
                   {"GetUserInfo: IMirelUserInfo: Initialize(5, 6) returned 0x00000000 (S_OK)",
                    "GetUserInfo: the account record is a JSON object of 2 units", "GetUserInfo: returns 1"}},
        // Accepted as UTF-8's mark, without a word.
        ConfigCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF{\"account\": \"{}\"}", {},
                   {"GetUserInfo: IMirelUserInfo: Initialize(5, 6) returned 0x00000000 (S_OK)",
                    "GetUserInfo: the account record is a JSON object of 2 units", "GetUserInfo: returns 1"}}),
    mirel::CaseName());

// A mirelcore.dll that the system refuses as no image of its own (error 193): the
// system's text has an insert, which the line fills with the path that was tried, and
// the file's headers say which case it is. The bare name finds the same file in the
// current directory, the library's folder.
struct RefusedCase {
    const char* name;
    // Puts the file to be refused at the path it is given, which is where the library looks first.
    void (*place)(const std::wstring& component);
    // The end of the trace line, after "the file is ".
    const char* what;
};

void PrintTo(const RefusedCase& testCase, std::ostream* out) { *out << testCase.name; }

class TraceOfRefusedComponentTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(TraceOfRefusedComponentTest, SaysWhatTheFileIs) {
    // The bed leaves its folder without a component, so the file that the case places is the one
    // found by both attempts.
    LibraryBed bed(Component::None);
    GetParam().place(bed.Folder() + L"mirelcore.dll");
    const TraceFile trace(bed.Folder() + L"trace.log");
    EXPECT_EQ(bed.Library().GetUserInfoResult(), 0);
    // Both attempts meet the same file, so the same description ends both lines.
    const std::string what = std::string(": the file is ") + GetParam().what;
    // The insert in the system's text is the name that was tried: the full path in the first line
    // and the bare mirelcore.dll in the second. The first line thus names the path twice, and
    // WithFolder fills in both.
    EXPECT_EQ(trace.Events(),
              WithFolder({"GetUserInfo: IMirelUserInfo: cannot load {folder}mirelcore.dll: error 193 (Bad EXE format for "
                          "{folder}mirelcore.dll)" + what,
                          "GetUserInfo: IMirelUserInfo: falling back to the bare name, in the system's search order",
                          "GetUserInfo: IMirelUserInfo: cannot load mirelcore.dll: error 193 (Bad EXE format for "
                          "mirelcore.dll)" + what,
                          "GetUserInfo: returns 0"},
                         bed.Folder()));
}

// The cases differ in how far the file gets as an image. "NotAnImage" begins with MZ, the
// signature of a DOS header, so those two bytes alone must not be enough to call it an image;
// "Empty" has no bytes to look at. "X86DllCutShort" has headers that say the right machine, so the
// fault has to be put down to the rest of the file.
INSTANTIATE_TEST_SUITE_P(
    Files, TraceOfRefusedComponentTest,
    ::testing::Values(
        // Built by the test tree for x64, exporting the factory as the component does.
        RefusedCase{"X64Dll",
                    [](const std::wstring& component) {
                        ASSERT_TRUE(CopyFileW((mirel::ModuleFolder(nullptr) + L"x64\\mirelcore.dll").c_str(),
                                              component.c_str(), FALSE));
                    },
                    "a 64-bit (x64) DLL; mirel3th.dll loads only 32-bit components"},
        // The component's own headers, without the sections they announce.
        RefusedCase{"X86DllCutShort",
                    [](const std::wstring& component) {
                        // The first 1024 bytes of the real component are kept and the rest
                        // dropped.
                        WriteUtf8File(component, ReadBytes(ProductFile(L"bin\\mirelcore.dll")).substr(0, 1024));
                    },
                    "a 32-bit x86 DLL that the system cannot load: damaged or cut short"},
        RefusedCase{"NotAnImage",
                    [](const std::wstring& component) { WriteUtf8File(component, "MZ, and then nothing of an image"); },
                    "no PE image at all"},
        RefusedCase{"Empty", [](const std::wstring& component) { WriteUtf8File(component, ""); }, "no PE image at all"}),
    mirel::CaseName());

TEST(TraceOfLoader, FallbackFindsTheComponentOnTheSearchPath) {
    LibraryBed bed(Component::None);
    // Holds a component in a second folder for the rest of the test. The bed's own folder has
    // none, so only the search by the bare name can succeed.
    const ComponentOnSearchPath searchPath;
    bed.WriteConfig({{"account", SmallAccountRecord}});
    const TraceFile trace(bed.Folder() + L"trace.log");
    EXPECT_EQ(bed.Library().GetUserInfoResult(), 1);
    const Lines events = trace.Events();
    // Three lines are indexed below, so the test ends here when there are fewer.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "GetUserInfo: IMirelUserInfo: cannot load " + ToUtf8(bed.Folder()) + "mirelcore.dll: error 126 (Module not found)");
    EXPECT_EQ(events[1], "GetUserInfo: IMirelUserInfo: falling back to the bare name, in the system's search order");
    // The line gives the full path of the file that was loaded and not the bare name that was
    // asked for, so the trace shows which of several possible components was taken.
    EXPECT_EQ(events[2], "GetUserInfo: IMirelUserInfo: loaded " + ToUtf8(searchPath.Folder()) + "mirelcore.dll");
    EXPECT_EQ(events.back(), "GetUserInfo: returns 1");
}

// The library's folder moved away while it is loaded (Wine lets a folder in use be
// renamed): it can no longer be made the current directory, and nothing is loaded.
TEST(TraceOfLoader, LibraryFolderGone) {
    LibraryBed bed;
    bed.WriteConfig({{"account", SmallAccountRecord}});
    // The trace lies outside the bed's folder, because that folder is renamed during the test and
    // a path inside it would no longer lead anywhere.
    const TempFolder elsewhere;
    const TraceFile trace(elsewhere.File(L"trace.log"));
    // The folder's path without its trailing backslash, as the name of the folder itself for the
    // move.
    const std::wstring folder = bed.Folder().substr(0, bed.Folder().size() - 1);
    const std::wstring moved = elsewhere.File(L"moved");
    ASSERT_TRUE(MoveFileW(folder.c_str(), moved.c_str())) << GetLastError();
    const int result = bed.Library().GetUserInfoResult();
    // The folder goes back before anything is checked, so that the bed finds it at its old path
    // when it cleans up, and the trace's folder is not removed with the library's folder inside
    // it.
    MoveFileW(moved.c_str(), folder.c_str());
    EXPECT_EQ(result, 0);
    // The failed change of directory does not end the call: both ways of loading are still tried,
    // and each fails with error 126.
    EXPECT_EQ(trace.Events(),
              WithFolder({"GetUserInfo: IMirelUserInfo: cannot make \"{folder}\" the current directory: error 2 (File not found)",
                          "GetUserInfo: IMirelUserInfo: cannot load {folder}mirelcore.dll: error 126 (Module not found)",
                          "GetUserInfo: IMirelUserInfo: falling back to the bare name, in the system's search order",
                          "GetUserInfo: IMirelUserInfo: cannot load mirelcore.dll: error 126 (Module not found)", "GetUserInfo: returns 0"},
                         bed.Folder()));
}

TEST(TraceOfGetUserInfo, NullSlot) {
    LibraryBed bed;
    const TraceFile trace(bed.Folder() + L"trace.log");
    EXPECT_EQ(bed.Library().GetUserInfo(nullptr), 0);
    // No line about the component appears, which shows that the slot is checked before anything is
    // loaded.
    EXPECT_EQ(trace.Events(), (Lines{"GetUserInfo: the slot is null", "GetUserInfo: returns 0"}));
}

TEST(TraceOfInit, TheIdsItRead) {
    LibraryBed bed;
    const TraceFile trace(bed.Folder() + L"trace.log");
    // The second id may be negative, and its sign is kept.
    bed.Library().Init(L"12&-34");
    // A small integer passed where a text is due. Windows keeps the lowest addresses unmapped, so
    // 42 cannot point to a text and reading through it would crash; the library has to notice this
    // from the value, and both ids then read as 0.
    bed.Library().Init(reinterpret_cast<const wchar_t*>(42));
    EXPECT_EQ(trace.Events(), (Lines{"Init: firstId 12, secondId -34", "Init: returns",
                                     "Init: the text is no pointer (42), read as empty",
                                     "Init: firstId 0, secondId 0", "Init: returns"}));
}

TEST(TraceOfNavigation, NoSessionId) {
    LibraryBed bed;
    // The config has an account record but no session id, so the second component call gives
    // S_FALSE while the address is still opened.
    bed.WriteConfig({{"account", SmallAccountRecord}});
    const TraceFile trace(bed.Folder() + L"trace.log");
    EXPECT_EQ(bed.Library().NavigateUrl(L"https://site.test/page"), 1);
    // Waits until the address has been logged, so that the opening is over before the bed is taken
    // down; it throws when no line comes within 20 seconds.
    bed.WaitForUrls(1);
    const Lines events = trace.Events();
    // The last five lines, or all of them when there are fewer: the smaller count keeps the
    // iterator from moving before the beginning, and a short trace then fails the comparison with
    // its lines shown.
    const Lines tail(events.end() - std::min<size_t>(events.size(), 5), events.end());
    // The address is 22 units long, "?passport=p" adds 11 and "&sid=" with nothing after it adds
    // 5, which makes the 38 in the line. ShellExecuteW reports success by a value above 32, hence
    // "33 (success)".
    EXPECT_EQ(tail, (Lines{"NavigateUrl: the account record is a JSON object of 28 units",
                           "NavigateUrl: a passport of 1 units",
                           "NavigateUrl: IMirelServer: GetSessionId returned 0x00000001 (S_FALSE), no session id",
                           "NavigateUrl: ShellExecuteW opened an address of 38 units: 33 (success)", "NavigateUrl: returns 1"}));
}

// The navigations read the passport alone, and say so of it alone.
TEST(TraceOfNavigation, PassportOfAnotherType) {
    LibraryBed bed;
    // Both members have a wrong type, but only the passport is used for an address. The record
    // {"passport":42,"email":7} is the 25 units of the line below.
    bed.WriteConfig({{"account", R"({"passport":42,"email":7})"}, {"sessionId", "S"}});
    const TraceFile trace(bed.Folder() + L"trace.log");
    EXPECT_EQ(bed.Library().NavigateMirelUrl(L"https://site.test/page"), 1);
    // The mistyped passport goes into the address as an empty value and its parameter stays: 22
    // units of address, 4 of "?pp=" and 6 of "&sid=S" make the 32 units traced.
    EXPECT_EQ(bed.WaitForUrls(1), Lines{"https://site.test/page?pp=&sid=S"});
    const Lines events = trace.Events();
    const Lines tail(events.end() - std::min<size_t>(events.size(), 6), events.end());
    // The six lines have to follow each other directly, so a line about the email after the
    // record's line would shift the list and fail the test.
    EXPECT_EQ(tail, (Lines{"NavigateMirelUrl: the account record is a JSON object of 25 units",
                           "NavigateMirelUrl: the account record's passport is a number, not a string: reads as empty",
                           "NavigateMirelUrl: a passport of 0 units",
                           "NavigateMirelUrl: IMirelServer: GetSessionId returned 0x00000000 (S_OK), a session id of 1 units",
                           "NavigateMirelUrl: ShellExecuteW opened an address of 32 units: 33 (success)",
                           "NavigateMirelUrl: returns 1"}));
}

// An address of a scheme that nothing handles: the shell's error by its name, and
// NavigateUrl still gives 1.
TEST(TraceOfNavigation, ShellErrorByName) {
    LibraryBed bed;
    const TraceFile trace(bed.Folder() + L"trace.log");
    // The scheme and page are 25 units long. No account record was configured, so
    // "?passport=&sid=" adds 15 with both values empty, which gives the 40 units below.
    EXPECT_EQ(bed.Library().NavigateUrl(L"mirel-no-such-scheme:page"), 1);
    const Lines events = trace.Events();
    // The last two lines are looked at, and the index of the first of them is only valid when
    // there are two.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2],
              "NavigateUrl: ShellExecuteW failed to open an address of 40 units: 31 (SE_ERR_NOASSOC)");
    EXPECT_EQ(events.back(), "NavigateUrl: returns 1");
}

// A navigation asks the component for two interfaces, the user info for the passport and the
// server for the session id, and each is loaded on its own. With a component that has no factory
// both fail separately, so each failure has to be there once under its own name; the address is
// opened all the same and the call gives 1.
TEST(TraceOfNavigation, BothWrappersTraceTheirLoad) {
    LibraryBed bed(Component::NoFactory);
    const TraceFile trace(bed.Folder() + L"trace.log");
    EXPECT_EQ(bed.Library().NavigateMirelUrl(L"https://site.test/page"), 1);
    bed.WaitForUrls(1);
    const Lines events = trace.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(),
                         "NavigateMirelUrl: IMirelUserInfo: the component has no MirelGetClassObject: error 127 (Procedure not found)"),
              1);
    EXPECT_EQ(std::count(events.begin(), events.end(),
                         "NavigateMirelUrl: IMirelServer: the component has no MirelGetClassObject: error 127 (Procedure not found)"),
              1);
    EXPECT_EQ(events.back(), "NavigateMirelUrl: returns 1");
}

TEST(TraceOfNavigation, EmptyAddress) {
    LibraryBed bed;
    const TraceFile trace(bed.Folder() + L"trace.log");
    EXPECT_EQ(bed.Library().NavigateUrl(L""), 0);
    // An empty address ends the call before the component is loaded, so these two lines are the
    // whole trace and the result is 0.
    EXPECT_EQ(trace.Events(), (Lines{"NavigateUrl: the address is empty", "NavigateUrl: returns 0"}));
}

// Gives each report test a loaded library whose Init has named a first id of the test's own. That
// id makes the class and the title of the window the library looks for, so a test decides what
// ReportInfo meets by opening a ReportWindow with the same id, or none.
class TraceOfReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        bed_.Library().Init((std::to_wstring(firstId_) + L"&5").c_str());
        // Created here and not in the member list because it must not exist until Init has run;
        // otherwise each test would find Init's two lines before its own.
        trace_.emplace(bed_.Folder() + L"trace.log");
    }

    Lines Events() const { return trace_->Events(); }

    // The name is built by the same function the product uses for it, so the test checks that the
    // trace names the window actually looked for and repeats no format of its own.
    std::string ClassName() const { return ToUtf8(mirel::ToWide(mirel::ReportWindowClass(firstId_))); }
    std::string Title() const { return ToUtf8(mirel::ToWide(mirel::ReportWindowTitle(firstId_))); }

    // Members are destroyed in reverse order: the trace first puts back the value of
    // MIREL3TH_TRACE that the bed had set, and then the bed restores the one from before it and
    // removes its folder. Another order would restore the wrong value.
    LibraryBed bed_;
    const int firstId_ = UniqueFirstId();
    std::optional<TraceFile> trace_;  // begins after Init
};

TEST_F(TraceOfReportTest, Delivered) {
    ReportInbox inbox;
    // The window has to be open before ReportInfo is called, since without one the call takes the
    // path of the NoWindow test.
    ReportWindow window(firstId_, inbox.Listener());
    ASSERT_TRUE(window.IsOpen());
    bed_.Library().ReportInfo(L"Open", L"x=1");
    // The 40 bytes are the text actionname=Open&x=1, 19 units, with a closing null, at two bytes
    // each.
    EXPECT_EQ(Events(),
              (Lines{"ReportInfo: the report window took the report (40 bytes; action name 4 units, details 3 units)",
                     "ReportInfo: returns"}));
}

TEST_F(TraceOfReportTest, NoWindow) {
    bed_.Library().ReportInfo(L"Open", L"x=1");
    EXPECT_EQ(Events(), (Lines{"ReportInfo: no report window of class \"" + ClassName() + "\" and title \"" +
                                          Title() + "\"",
                                      "ReportInfo: returns"}));
}

TEST_F(TraceOfReportTest, EmptyTexts) {
    bed_.Library().ReportInfo(nullptr, L"x=1");
    // No window is open in this test, and yet the trace does not complain of that: the texts are
    // checked first, and an empty one ends the call before a window is looked for. A null name
    // counts as an empty one.
    bed_.Library().ReportInfo(L"Open", L"");
    EXPECT_EQ(Events(), (Lines{"ReportInfo: the action name is empty, nothing is sent", "ReportInfo: returns",
                                      "ReportInfo: the details are empty, nothing is sent", "ReportInfo: returns"}));
}

TEST_F(TraceOfReportTest, Refused) {
    // The window gets no listener, as the test looks only at what the library makes of the
    // refusal.
    ReportWindow window(firstId_, nullptr, ReportAnswer::Refuse);
    ASSERT_TRUE(window.IsOpen());
    bed_.Library().ReportInfo(L"Pay", L"sum=12");
    // The text is actionname=Pay&sum=12, 21 units and a closing null, so 44 bytes. A refusal is
    // told apart from a window that is missing and from one that does not answer.
    EXPECT_EQ(Events(),
              (Lines{"ReportInfo: the report window refused the report (44 bytes; action name 3 units, details 6 units)",
                     "ReportInfo: returns"}));
}

TEST_F(TraceOfReportTest, TimedOut) {
    ReportInbox inbox;
    ReportWindow window(firstId_, inbox.Listener());
    ASSERT_TRUE(window.IsOpen());
    // The window exists but stops answering, so the call below takes the full 5000 ms before it
    // gives up.
    window.Hang();
    bed_.Library().ReportInfo(L"Open", L"x=1");
    // The window answers again before it is destroyed at the end of the test.
    window.Resume();
    EXPECT_EQ(Events(),
              (Lines{"ReportInfo: the report window gave no answer within 5000 ms: error 1460 (Timeout)", "ReportInfo: returns"}));
}

// Read when each call starts: the same loaded library traces, stops and starts again,
// appending to a file that already holds lines.
TEST(TraceSwitch, OnAndOffWhileRunning) {
    LibraryBed bed;
    bed.WriteConfig({{"account", SmallAccountRecord}});
    bed.Library().Init(L"5&6");
    const std::wstring first = bed.Folder() + L"first.log";
    const std::wstring second = bed.Folder() + L"second.log";
    // Reads a file through the static function, because making a TraceFile just to read would also
    // set the variable and switch the trace on.
    const auto eventsOf = [](const std::wstring& path) { return TraceFile::EventsOf(ReadLines(path)); };
    // The five lines of the "Loaded" case, which hold here because this test uses the same record
    // and the same ids.
    const Lines oneCall = WithFolder(loadCases[0].events, bed.Folder());
    // The same call's lines two times over, for the file that is used in two separate spells.
    const auto twice = [&oneCall] {
        Lines lines = oneCall;
        lines.insert(lines.end(), oneCall.begin(), oneCall.end());
        return lines;
    };

    // The first of six calls, made with no trace variable set; it must leave nothing in either
    // file.
    EXPECT_EQ(bed.Library().GetUserInfoResult(), 1);
    {
        const TraceFile trace(first);
        EXPECT_EQ(bed.Library().GetUserInfoResult(), 1);
    }
    EXPECT_EQ(eventsOf(first), oneCall);
    {
        // A variable that is set but empty counts as switched off, the same as one that is absent.
        const ScopedEnvironment empty(L"MIREL3TH_TRACE", L"");
        EXPECT_EQ(bed.Library().GetUserInfoResult(), 1);
    }
    EXPECT_EQ(bed.Library().GetUserInfoResult(), 1);
    {
        const TraceFile trace(second);
        EXPECT_EQ(bed.Library().GetUserInfoResult(), 1);
    }
    {
        // Going back to the first file after the second shows that the name is read anew for each
        // call and that no file is kept open from an earlier one in its place.
        const TraceFile trace(first);
        EXPECT_EQ(bed.Library().GetUserInfoResult(), 1);
    }
    // Only the second and the sixth call name this file, so it holds exactly 10 lines. More would
    // mean that an untraced call had written, and fewer that the later opening had emptied the
    // file.
    EXPECT_EQ(eventsOf(first), twice());
    EXPECT_EQ(eventsOf(second), oneCall);
}

// The host program's command line that calls the library at `library`.
std::wstring HostCommand(const std::wstring& library, const std::wstring& commands) {
    // The two paths are quoted because they may hold spaces. The commands are added as they are,
    // so a caller quotes its own arguments where needed, as for an empty text.
    return L"\"" + ProductFile(L"bin\\mirel3th-host.exe") + L"\" --dll \"" + library + L"\" " + commands;
}

// `said` is `expected`, or as much of it as a trace line holds, cut and marked "...".
::testing::AssertionResult SaysAsMuchAsFits(const std::string& said, const std::string& expected) {
    // A cut text counts only when it ends in "...", is longer than 900 characters and agrees with
    // the expected one up to the dots. The length bound keeps a short wrong message that happens
    // to end in dots from passing. The size is tested first because the subtractions of 3 would
    // wrap around for a shorter text.
    const bool cut = said.size() > 3 && said.compare(said.size() - 3, 3, "...") == 0 && said.size() > 900 &&
                     expected.compare(0, said.size() - 3, said, 0, said.size() - 3) == 0;
    if (said == expected || cut) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "said \"" << said << "\"\n expected \"" << expected << "\"";
}

// The library's lines to a debugger (the development component says nothing here).
Lines LibraryDebugOutput(const DebuggedRun& run) {
    Lines lines;
    for (const std::string& line : run.debugOutput) {
        // rfind with position 0 looks for the prefix at the start of the line alone, so a line
        // that merely mentions the name further on is left out.
        if (line.rfind("mirel3th.dll: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// A trace file that cannot be opened: the calls give what they give without the trace,
// the library says why once per process to a debugger, and the host program says the
// same before its calls.
struct UnwritableCase {
    const char* name;
    // A function and not a text, because the path depends on the bed's folder, which exists only
    // once the test has been set up.
    std::wstring (*path)(const std::wstring& folder);
    const char* error;  // the system's code and text
};

void PrintTo(const UnwritableCase& testCase, std::ostream* out) { *out << testCase.name; }

class UnwritableTraceTest : public ::testing::TestWithParam<UnwritableCase> {
protected:
    // By the time this body runs, all members have been made, the locked file among them. Throwing
    // is the way to give up here: GoogleTest's ASSERT macros return from the function and cannot
    // be used in a constructor.
    UnwritableTraceTest() {
        bed_.WriteConfig({{"account", SmallAccountRecord}, {"sessionId", "s"}});
        if (!locked_.IsValid()) throw std::runtime_error("cannot hold locked.log");
    }

    // The order of these members matters: the path and the locked file are both made from the
    // bed's folder, so the bed comes first. On the way out the file is closed before the bed
    // removes the folder that holds it.
    LibraryBed bed_;
    const std::wstring path_ = GetParam().path(bed_.Folder());
    // Held open without sharing, so that nobody else can open it.
    mirel::UniqueFile locked_{CreateFileW((bed_.Folder() + L"locked.log").c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
};

TEST_P(UnwritableTraceTest, ChangesNoResult) {
    {
        const ScopedEnvironment variable(L"MIREL3TH_TRACE", path_);
        mirel::UniqueBstr info;
        // The calls and the addresses are checked for the same results as with no trace, whichever
        // way the opening fails.
        ASSERT_EQ(bed_.Library().GetUserInfo(info.Put()), 1);
        EXPECT_EQ(std::wstring(info.Get()), LR"({"email":"e","endtime":"0000-00-00 00:00:00","passport":"p"})");
        EXPECT_EQ(bed_.Library().NavigateUrl(L"https://site.test/page"), 1);
        EXPECT_EQ(bed_.WaitForUrls(1), (Lines{"https://site.test/page?passport=p&sid=s"}));
    }
    // Gives up the exclusive handle, without which the file could not be read in the next line.
    locked_.Reset();
    // The file was created empty and must still be so. This matters most for the case that names
    // it as the trace; for the others it shows that nothing was written there by mistake.
    EXPECT_EQ(ReadLines(bed_.Folder() + L"locked.log"), Lines{});
}

TEST_P(UnwritableTraceTest, SaysSoOnceToADebuggerAndTheHostToo) {
    const ScopedEnvironment variable(L"MIREL3TH_TRACE", path_);
    // The library runs in a process of its own, so its once-per-process message has not been used
    // up by an earlier test. Three calls are made, and one message from the library is expected
    // for all of them.
    const DebuggedRun run = RunDebugged(HostCommand(bed_.Folder() + L"mirel3th.dll", L"userinfo userinfo navigate https://site.test/page"));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    const std::string info = R"(userinfo 1 {"email":"e","endtime":"0000-00-00 00:00:00","passport":"p"})";
    EXPECT_EQ(run.output, (Lines{info, info, "navigate 1"}));
    // The host and the library say the same sentence, each with its own name before it, so one
    // text serves both checks.
    const std::string why = std::string("no trace: the file that MIREL3TH_TRACE names cannot be opened: ") +
                            GetParam().error + ": " + ToUtf8(path_);
    // The host's error output holds this line alone, and the index below needs it.
    ASSERT_EQ(run.errors.size(), 1u) << ::testing::PrintToString(run.errors);
    EXPECT_TRUE(SaysAsMuchAsFits(run.errors[0], "mirel3th-host: " + why));
    const Lines said = LibraryDebugOutput(run);
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(run.debugOutput);
    EXPECT_TRUE(SaysAsMuchAsFits(said[0], "mirel3th.dll: " + why));
}

// Each case makes the opening fail with another code. In "NameTooLong" the run of n fills up what
// the folder and the 4 units of ".log" leave of 1037; such a path does not fit a trace line whole,
// which is why the test accepts a message that was cut.
INSTANTIATE_TEST_SUITE_P(
    Paths, UnwritableTraceTest,
    ::testing::Values(
        UnwritableCase{"FolderMissing", [](const std::wstring& folder) { return folder + L"missing\\trace.log"; },
                       "error 3 (Path not found)"},
        UnwritableCase{"IsAFolder", [](const std::wstring& folder) { return folder; }, "error 5 (Access denied)"},
        UnwritableCase{"OpenedWithoutSharing", [](const std::wstring& folder) { return folder + L"locked.log"; },
                       "error 32 (Sharing violation)"},
        // 1,037 units, more than the trace takes (and than Windows opens without long paths).
        UnwritableCase{"NameTooLong",
                       [](const std::wstring& folder) { return folder + std::wstring(1037 - folder.size() - 4, L'n') + L".log"; },
                       "error 206 (File name is too long)"}),
    mirel::CaseName());

// Another program that holds a byte-range lock on the trace file (mirel_file_locker):
// the object returns once the lock is held, and the destructor lets it go.
class LockedByAnotherProgram {
public:
    // Both events are named after this process and a fresh id, and the name goes to the other
    // program on its command line, so two locks at the same time do not signal each other. They
    // are manual-reset events that begin unset, and stay set once signalled.
    explicit LockedByAnotherProgram(const std::wstring& path)
        : name_(L"mirel-lock-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(UniqueFirstId())),
          locked_(CreateEventW(nullptr, TRUE, FALSE, (name_ + L"-locked").c_str())),
          release_(CreateEventW(nullptr, TRUE, FALSE, (name_ + L"-release").c_str())),
          nowhere_(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit_, OPEN_EXISTING, 0, nullptr)),
          locker_(L"\"" + mirel::ModuleFolder(nullptr) + L"mirel_file_locker.exe\" \"" + path + L"\" " + name_,
                  nowhere_.Get()) {
        if (!locker_.Started()) throw std::runtime_error("cannot start mirel_file_locker.exe");
        // The program's own handle is waited for along with the event. If it ends without taking
        // the lock, the wait returns at once with the second index and the error is thrown then,
        // not after the full minute.
        const HANDLE either[] = {locked_.Get(), locker_.Handle()};
        if (WaitForMultipleObjects(2, either, FALSE, 60000) != WAIT_OBJECT_0) throw std::runtime_error("no lock taken");
    }
    // Harmless after an explicit Release: the event is simply set again, and the wait for a
    // program that has ended returns immediately.
    ~LockedByAnotherProgram() { Release(); }
    LockedByAnotherProgram(const LockedByAnotherProgram&) = delete;
    LockedByAnotherProgram& operator=(const LockedByAnotherProgram&) = delete;

    // Takes the program still running as the lock still being held, as it is told to let go only
    // through Release.
    bool Holds() const { return locker_.Running(); }
    // Lets go and waits until the program has ended.
    bool Release() {
        // The signal has to come before the wait, which would otherwise last the whole minute.
        // True means that the program ended within that time with exit code 0.
        SetEvent(release_.Get());
        return locker_.EndsCleanly(60000);
    }

private:
    // The initializers use the members declared before them: the name makes the events, the
    // security attributes make the output handle, and the program gets both the name and the
    // handle. Moving a member would have it read before it is made.
    std::wstring name_;
    mirel::UniqueHandle locked_;
    mirel::UniqueHandle release_;
    // TRUE makes the handle inheritable, which ChildProcess needs of the handle it passes on as
    // output.
    SECURITY_ATTRIBUTES inherit_{sizeof inherit_, nullptr, TRUE};
    mirel::UniqueFile nowhere_;
    ChildProcess locker_;
};

// Every export returns while another program holds the lock, each with its result
// as without the trace: the lines are dropped, the report is sent and the addresses
// are opened. Once the lock is gone, the next call traces again.
TEST(LockedTrace, EveryExportReturnsWhileTheLockIsHeld) {
    LibraryBed bed;
    bed.WriteConfig({{"account", SmallAccountRecord}, {"sessionId", "s"}});
    // The window, the library's Init and the report are tied together by this id; without it the
    // report would find no window.
    const int firstId = UniqueFirstId();
    ReportInbox inbox;
    ReportWindow window(firstId, inbox.Listener());
    ASSERT_TRUE(window.IsOpen());
    const TraceFile trace(bed.Folder() + L"trace.log");
    // Taken after the trace is named and before the first call, so that every call below meets the
    // lock. It is also released before the trace and the bed go, being declared after them.
    LockedByAnotherProgram lock(trace.Path());

    CheckedLibrary& library = bed.Library();
    library.Init((std::to_wstring(firstId) + L"&6").c_str());
    library.ReportInfo(L"Open", L"x=1");
    EXPECT_EQ(library.NavigateUrl(L"https://site.test/a"), 1);
    EXPECT_EQ(library.NavigateMirelUrl(L"https://site.test/b"), 1);
    mirel::UniqueBstr info;
    EXPECT_EQ(library.GetUserInfo(info.Put()), 1);
    // Checked right after the last call and before anything is released. Without it, calls that
    // simply waited for the lock to go would pass as well.
    EXPECT_TRUE(lock.Holds()) << "the calls returned only once the lock was gone";

    EXPECT_EQ(mirel::BstrText(info.Get()), LR"({"email":"e","endtime":"0000-00-00 00:00:00","passport":"p"})");
    ASSERT_EQ(inbox.Reports().size(), 1u);
    EXPECT_EQ(inbox.Reports()[0].text, L"actionname=Open&x=1");
    Lines urls = bed.WaitForUrls(2);
    // The two addresses are opened one after the other but may be logged in either order, so they
    // are sorted before the comparison.
    std::sort(urls.begin(), urls.end());
    EXPECT_EQ(urls, (Lines{"https://site.test/a?passport=p&sid=s", "https://site.test/b?pp=p&sid=s"}));

    ASSERT_TRUE(lock.Release());
    // Nothing appears after the release either: the lines were dropped, not kept back to be
    // written later.
    EXPECT_EQ(ReadLines(trace.Path()), Lines{});
    EXPECT_EQ(library.GetUserInfoResult(), 1);
    const Lines events = trace.Events();
    // The same library instance traces a whole successful call again, with its five lines, so the
    // lock has not switched the trace off for good.
    ASSERT_EQ(events.size(), 5u) << ::testing::PrintToString(events);
    EXPECT_EQ(events.back(), "GetUserInfo: returns 1");
}

// The host program's calls under the lock: each returns, and the library says once
// that it drops the lines.
TEST(LockedTrace, SaysSoOnceToADebugger) {
    LibraryBed bed;
    bed.WriteConfig({{"account", SmallAccountRecord}, {"sessionId", "s"}});
    const TraceFile trace(bed.Folder() + L"trace.log");
    // The lock is held from before the host starts until the end of the test, so all four commands
    // run under it.
    LockedByAnotherProgram lock(trace.Path());
    const DebuggedRun run = RunDebugged(HostCommand(bed.Folder() + L"mirel3th.dll", L"init 5&6 userinfo userinfo navigate https://site.test/a"));
    // Confirms after the run that the lock outlasted the host's calls.
    EXPECT_TRUE(lock.Holds());
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    const std::string info = R"(userinfo 1 {"email":"e","endtime":"0000-00-00 00:00:00","passport":"p"})";
    EXPECT_EQ(run.output, (Lines{"init 5&6", info, info, "navigate 1"}));
    // The host has nothing to say here: a lock on a range of bytes does not stop the file from
    // being opened, only from being written, so its look before the calls succeeds.
    EXPECT_EQ(run.errors, Lines{});
    // One message stands for all the lines dropped in the whole run, from four commands.
    EXPECT_EQ(LibraryDebugOutput(run),
              Lines{"mirel3th.dll: trace lines dropped: the file that MIREL3TH_TRACE names stayed locked for 10 ms, by "
                    "another program: error 33 (Lock violation): " + ToUtf8(trace.Path())});
}

// A trace "file" that opens but takes no write: a pipe whose server is here, opened
// for appending, which for a pipe is no right to write. The calls go on, and the
// library says once that it drops the lines.
TEST(UnwritableTrace, WriteRefusedIsSaidOnce) {
    LibraryBed bed;
    bed.WriteConfig({{"account", SmallAccountRecord}});
    const std::wstring pipe = L"\\\\.\\pipe\\mirel-trace-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(UniqueFirstId());
    // An instance for each opening: the host's look before its calls, and each call.
    std::vector<mirel::UniqueFile> instances;
    // Each instance of a pipe serves one client, so the three openings (the host's look and two
    // calls) need three. With fewer, a later opening would fail, and the test would see an error
    // of opening and not the refused write.
    for (int opening = 0; opening < 3; ++opening) {
        // An inbound pipe only receives, so this end never writes; the instances are just held
        // open and nobody reads from them.
        instances.emplace_back(CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                                PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
        ASSERT_TRUE(instances.back().IsValid());
    }
    const TraceFile trace(pipe);
    const DebuggedRun run = RunDebugged(HostCommand(bed.Folder() + L"mirel3th.dll", L"userinfo userinfo"));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    const std::string info = R"(userinfo 1 {"email":"e","endtime":"0000-00-00 00:00:00","passport":"p"})";
    EXPECT_EQ(run.output, (Lines{info, info}));
    // Two calls drop all their lines, yet there is one message. Its text says "cannot be written",
    // apart from the one for a file that cannot be opened and the one for a file that stays
    // locked.
    EXPECT_EQ(LibraryDebugOutput(run),
              Lines{"mirel3th.dll: trace lines dropped: the file that MIREL3TH_TRACE names cannot be written: error 5 "
                    "(Access denied): " + ToUtf8(pipe)});
}

// The trace goes into bug reports: whatever path a call takes, none of the member's
// values, the caller's texts or the address opened may be in it.
struct SecretCase {
    const char* name;
    // Makes the call under test; the first id is the one given to Init, for the cases that open a
    // report window.
    void (*call)(LibraryBed& bed, int firstId);
};

void PrintTo(const SecretCase& testCase, std::ostream* out) { *out << testCase.name; }

// Each value is a text of its own that appears nowhere else, so a match in the trace shows which
// value got out. They are plain ASCII, which lets them be searched for in the file's raw bytes.
const char* const secretPassport = "Passport-Secret-7731";
const char* const secretEmail = "Mail-Secret-9917";
const char* const secretSessionId = "Sid-Secret-5512";
const char* const secretRecordMember = "Record-Secret-4410";
const char* const secretAddress = "Address-Secret-3308";
const char* const secretActionName = "Action-Secret-2205";
const char* const secretDetails = "Details-Secret-6620";

// A complete record with the secrets in it. "tier" is a member that GetUserInfo does not return,
// and its value must stay out of the trace just the same.
std::string SecretRecord() {
    return Json{{"passport", secretPassport},
                {"email", std::string(secretEmail) + "@example.test"},
                {"tier", secretRecordMember},
                {"endtime", {{"wYear", 2027}}}}
        .dump();
}

std::wstring SecretAddress() { return L"https://site.test/" + FromUtf8(secretAddress) + L"?x=1"; }

void Report(LibraryBed& bed) { bed.Library().ReportInfo(FromUtf8(secretActionName).c_str(), FromUtf8(secretDetails).c_str()); }

class SecretsTest : public ::testing::TestWithParam<SecretCase> {};

TEST_P(SecretsTest, NeverInTheTrace) {
    LibraryBed bed;
    bed.WriteConfig({{"account", SecretRecord()}, {"sessionId", secretSessionId}});
    const int firstId = UniqueFirstId();
    // Init runs before the trace is on, so the bytes below come from the call under test alone.
    bed.Library().Init((std::to_wstring(firstId) + L"&1").c_str());
    const TraceFile trace(bed.Folder() + L"trace.log");
    GetParam().call(bed, firstId);
    // The raw bytes are searched and not the parsed events, so a value would be found wherever in
    // a line it stood, the writer's part included.
    const std::string bytes = trace.Bytes();
    // An empty trace would hold no secret either and pass for nothing, so there must be something
    // in it first.
    ASSERT_FALSE(bytes.empty());
    for (const char* secret : {secretPassport, secretEmail, secretSessionId, secretRecordMember, secretAddress,
                               secretActionName, secretDetails}) {
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " is in the trace:\n" << bytes;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SecretsTest,
    ::testing::Values(
        SecretCase{"GetUserInfo", [](LibraryBed& bed, int) { bed.Library().GetUserInfoResult(); }},
        SecretCase{"GetUserInfoRecordNoObject",
                   [](LibraryBed& bed, int) {
                       bed.WriteConfig({{"account", "[\"" + SecretRecord() + "\"]"}});
                       bed.Library().GetUserInfoResult();
                   }},
        SecretCase{"GetUserInfoRecordBroken",
                   [](LibraryBed& bed, int) {
                       // The first 40 characters hold the whole passport and end inside the key
                       // "email", so the parse error comes after a secret has been read; a message
                       // that quoted the text around the error would give it away.
                       bed.WriteConfig({{"account", SecretRecord().substr(0, 40)}});
                       bed.Library().GetUserInfoResult();
                   }},
        SecretCase{"GetUserInfoMembersMistyped",
                   [](LibraryBed& bed, int) {
                       // Each secret sits in a value of the wrong type, an array, an object and a
                       // string, so the lines that name the types must not show the values.
                       bed.WriteConfig({{"account", Json{{"passport", Json::array({secretPassport})},
                                                         {"email", {{"e", secretEmail}}},
                                                         {"endtime", secretRecordMember}}
                                                        .dump()}});
                       bed.Library().GetUserInfoResult();
                   }},
        SecretCase{"NavigateUrl",
                   [](LibraryBed& bed, int) {
                       bed.Library().NavigateUrl(SecretAddress().c_str());
                       bed.WaitForUrls(1);
                   }},
        SecretCase{"NavigateMirelUrl",
                   [](LibraryBed& bed, int) {
                       bed.Library().NavigateMirelUrl(SecretAddress().c_str());
                       bed.WaitForUrls(1);
                   }},
        SecretCase{"ReportDelivered",
                   [](LibraryBed& bed, int firstId) {
                       ReportInbox inbox;
                       ReportWindow window(firstId, inbox.Listener());
                       Report(bed);
                       // Makes sure that the report arrived, since otherwise the case would have
                       // tried the path without a window.
                       EXPECT_EQ(inbox.Reports().size(), 1u);
                   }},
        SecretCase{"ReportRefused",
                   [](LibraryBed& bed, int firstId) {
                       ReportWindow window(firstId, nullptr, ReportAnswer::Refuse);
                       Report(bed);
                   }},
        SecretCase{"ReportWithoutWindow", [](LibraryBed& bed, int) { Report(bed); }}),
    mirel::CaseName());

// The host program calling the library of a test's folder in a process of its own, its
// output dropped. It inherits the environment, MIREL3TH_TRACE with it.
class HostProcess {
public:
    // The child gets the handle at its start, so the handle has to be made first; the order in
    // which the two members are declared below sees to that.
    HostProcess(const std::wstring& library, const std::wstring& commands)
        : nowhere_(InheritableNul()),
          process_(HostCommand(library, commands), nowhere_.Get()) {}
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    const ChildProcess& Process() const { return process_; }

private:
    static HANDLE InheritableNul() {
        // The child can use the handle as its output only if it is inheritable, which is what TRUE
        // asks for.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        return CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                           nullptr);
    }

    mirel::UniqueFile nowhere_;
    ChildProcess process_;
};

// `events` is `call` over and over, as many times as `calls` says (any number when
// `calls` is 0).
::testing::AssertionResult RepeatsTheCall(const Lines& events, const Lines& call, size_t calls) {
    // With `calls` 0, 10 lines for a call of 5 pass this check and 12 do not; an empty list passes
    // as well. `call` must not be empty, as its size is the divisor.
    if (events.size() % call.size() != 0 || (calls != 0 && events.size() != call.size() * calls)) {
        return ::testing::AssertionFailure() << events.size() << " lines for calls of " << call.size() << " lines each";
    }
    for (size_t at = 0; at < events.size(); ++at) {
        if (events[at] != call[at % call.size()]) {
            return ::testing::AssertionFailure() << "line " << at << " is \"" << events[at] << "\", expected \""
                                                 << call[at % call.size()] << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

// Calls on several threads of this process and of another one at once, each appending
// its own lines to one file: every line arrives whole, none is lost, and each thread's
// lines come in the order of its calls.
TEST(TraceThreads, EveryLineArrivesWhole) {
    LibraryBed bed;
    bed.WriteConfig({{"account", SmallAccountRecord}});
    bed.Library().Init(L"5&6");
    const TraceFile trace(bed.Folder() + L"trace.log");
    CheckedLibrary& library = bed.Library();
    // Turned off before any thread starts, since one thread's component may well be loaded when
    // another's call returns. The check is made once at the end instead.
    library.SetCallsOverlap(true);

    const Lines userInfoCall = WithFolder(loadCases[0].events, bed.Folder());
    // Empty details make the shortest report: two lines, and no window is needed or looked for.
    const Lines reportCall{"ReportInfo: the details are empty, nothing is sent", "ReportInfo: returns"};

    // The other process: Init, then GetUserInfo and ReportInfo in turn.
    constexpr size_t hostRounds = 150;
    std::wstring commands = L"init 5&6";
    for (size_t round = 0; round < hostRounds; ++round) commands += L" userinfo report Open \"\"";
    // Started after the trace variable is set, because a process gets a copy of the environment
    // when it starts.
    const HostProcess hostProgram(bed.Folder() + L"mirel3th.dll", commands);
    const ChildProcess& host = hostProgram.Process();
    ASSERT_TRUE(host.Started());
    // The host's whole trace, built to match the commands above: 2 lines of Init and 150 rounds of
    // 5 and 2 lines, 1052 in all.
    Lines hostCalls{"Init: firstId 5, secondId 6", "Init: returns"};
    for (size_t round = 0; round < hostRounds; ++round) {
        hostCalls.insert(hostCalls.end(), userInfoCall.begin(), userInfoCall.end());
        hostCalls.insert(hostCalls.end(), reportCall.begin(), reportCall.end());
    }

    // This process's threads start together once the host has written its first line
    // (all exist by then, so no two share a thread id) and call on for as long as it
    // runs, so that both processes write at once.
    constexpr int threadsOfEach = 4;
    constexpr int leastCalls = 10;
    // The threads only count their failures, and the test's own thread reports the sum after they
    // have ended.
    std::atomic<int> failures{0};
    std::atomic<bool> go{false};
    const auto waitForGo = [&go] {
        while (!go) std::this_thread::yield();
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < threadsOfEach; ++i) {
        threads.emplace_back([&] {
            waitForGo();
            // Calls on until both conditions have been met: at least ten calls were made, and the
            // host has ended. The lower bound leaves enough lines to check even if the host is
            // quick.
            for (int call = 0; call < leastCalls || host.Running(); ++call) {
                if (library.GetUserInfoResult() != 1) ++failures;
            }
        });
        threads.emplace_back([&] {
            waitForGo();
            // At least 40 calls, each of two lines, against the five lines of a GetUserInfo call.
            for (int call = 0; call < 4 * leastCalls || host.Running(); ++call) library.ReportInfo(L"Open", L"");
        });
    }
    WaitForLines(trace.Path(), 1);
    go = true;
    // All threads are joined before the next ASSERT, which may leave the function: destroying a
    // thread that is still joinable would end the whole test program.
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(host.EndsCleanly(60000));
    EXPECT_EQ(failures, 0);
    // Stands in for the check after each call that was turned off above: with all calls over, the
    // component must be unloaded.
    EXPECT_FALSE(ComponentLoaded());

    // The space after the number keeps process 12 from matching the lines of process 123.
    const std::string hostPid = "pid " + std::to_string(host.Id()) + " ";
    std::vector<bool> fromHost;
    std::map<std::string, Lines> byWriter;
    for (const std::string& line : ReadLines(trace.Path())) {
        TraceEvent parts;
        ASSERT_TRUE(ParseTraceLine(line, parts)) << "malformed trace line: " << line;
        // Two views of the same lines are built: which process wrote each one, in the order of the
        // file, and the events of each writer, in the order in which that writer wrote them.
        fromHost.push_back(parts.writer.rfind(hostPid, 0) == 0);
        byWriter[parts.writer].push_back(parts.event);
    }
    // Some of the host's lines lie between this process's first and last line.
    const auto ourFirst = std::find(fromHost.begin(), fromHost.end(), false);
    // The base of the reverse iterator points just past this process's last line. With lines H, T,
    // H, T, H (H for the host, T for this process) the range covers T, H, T and counts one line of
    // the host.
    const auto ourEnd = std::find(fromHost.rbegin(), fromHost.rend(), false).base();
    // If this process had written nothing, the first search would give the end and the second the
    // beginning; taking the larger of the two makes the range empty, so the count is 0 and the
    // check fails in an orderly way.
    EXPECT_GT(std::count(ourFirst, std::max(ourFirst, ourEnd), true), 0)
        << "the two processes never wrote at the same time";
    // Four threads of each kind and the host's single one make 9 writers. Fewer would mean that
    // some thread's lines are missing or that two threads shared an id.
    ASSERT_EQ(byWriter.size(), 2u * threadsOfEach + 1);
    for (const auto& [writer, events] : byWriter) {
        if (writer.rfind(hostPid, 0) == 0) {
            // The host's number of calls is known, so its lines must match the expected list
            // exactly once, from Init to the last report.
            EXPECT_TRUE(RepeatsTheCall(events, hostCalls, 1)) << writer << " (the host)";
        } else if (events.front().rfind("GetUserInfo", 0) == 0) {
            // A thread makes one kind of call only, so its first event tells which list it must
            // repeat. How often depends on how long the host ran, hence the 0; a lost or mixed
            // line would still break the pattern.
            EXPECT_TRUE(RepeatsTheCall(events, userInfoCall, 0)) << writer;
        } else {
            EXPECT_TRUE(RepeatsTheCall(events, reportCall, 0)) << writer;
        }
    }
}

}  // namespace
