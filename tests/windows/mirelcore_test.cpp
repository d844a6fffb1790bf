// The development component by itself, loaded straight from a temporary folder: the DLL
// tests trust it to hand out what its config says, fail the way it is told to, and log
// every call.
#include "test_bed.h"
#include "trace_file.h"

#include "membership/interface_slots.h"
#include "platform/module_path.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using mirel::IMirelServer;
using mirel::IMirelUserInfo;
using namespace mirel::test;

namespace {

// Each test gets its own folder with a copy of the DLL, its config and its log, and the
// environment points the component at them. Member order matters: the later members are built from
// folder_, and destruction runs backwards, so the module goes first, while its variables and
// folder still exist. A DLL that is still loaded would keep the folder from being removed.
class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        CopyInto(ProductFile(L"bin\\mirelcore.dll"), folder_.Path());
    }

    void WriteConfig(const Json& config) { WriteUtf8File(folder_.File(L"mirelcore.json"), config.dump()); }

    // LoadLibraryW runs before Reset touches the old handle, so a second call while the DLL is
    // loaded finds the same module and logs no new "load". A test that needs a fresh load calls
    // module_.Reset() first.
    mirel::MirelGetClassObjectFn Load() {
        module_.Reset(LoadLibraryW(folder_.File(L"mirelcore.dll").c_str()));
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and callers stop on the null pointer.
        EXPECT_TRUE(module_.IsValid());
        if (!module_.IsValid()) return nullptr;
        return mirel::ProcAddress<mirel::MirelGetClassObjectFn>(module_.Get(), mirel::MirelGetClassObjectName);
    }

    // Loads the component and asks its factory for the interface. The caller holds the one
    // reference and must Release it before the module is unloaded, since the object's code lives
    // in the DLL. The result can be null after a failure, so callers check it.
    template <typename Interface>
    Interface* Create() {
        const auto factory = Load();
        if (factory == nullptr) return nullptr;
        void* object = nullptr;
        EXPECT_EQ(factory(&Interface::Id, &object), S_OK);
        return static_cast<Interface*>(object);
    }

    Lines Log() const { return ReadLines(log_); }

    TempFolder folder_;
    // Needs folder_ to be built already, and is itself needed by logVariable_ below.
    std::wstring log_ = folder_.File(L"mirelcore.log");
    ScopedEnvironment config_{L"MIRELCORE_CONFIG", folder_.File(L"mirelcore.json")};
    ScopedEnvironment logVariable_{L"MIRELCORE_LOG", log_};
    mirel::UniqueModule module_;
};

TEST_F(ComponentTest, LogsEveryCallOfAUserInfoRound) {
    WriteConfig({{"account", "{\"passport\":\"p\"}"}});
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    // A negative id and the largest 32-bit one show that the log keeps the sign and the full
    // range.
    EXPECT_EQ(info->Initialize(-7, 2147483647), S_OK);
    mirel::UniqueBstr record;
    info->GetAccountRecord(record.Put());
    ASSERT_TRUE(record.IsValid());
    EXPECT_EQ(mirel::BstrText(record.Get()), L"{\"passport\":\"p\"}");
    info->Uninitialize();
    EXPECT_EQ(info->Release(), 0u);
    // Unloads before the log is read; otherwise the closing "unload" line would not be there yet.
    module_.Reset();
    EXPECT_EQ(Log(), (Lines{"load", "factory IMirelUserInfo", "Initialize IMirelUserInfo -7 2147483647",
                            "GetAccountRecord", "Uninitialize IMirelUserInfo", "Release IMirelUserInfo", "unload"}));
}

TEST_F(ComponentTest, HandsOutTheSessionIdAndLogsItsArguments) {
    WriteConfig({{"sessionId", "S+1 \xC3\xA9"}});
    IMirelServer* server = Create<IMirelServer>();
    ASSERT_NE(server, nullptr);
    mirel::UniqueBstr sessionId;
    std::int32_t status = mirel::SessionStatusPreset;
    server->GetSessionId(L"a&b \u00e9", 0, sessionId.Put(), &status);
    ASSERT_TRUE(sessionId.IsValid());
    EXPECT_EQ(std::wstring(sessionId.Get()), L"S+1 \u00e9");
    server->Release();
    // Initialize is not called here, so this line comes straight after "load" and the factory
    // call. The passport's é, one UTF-16 unit in the call, is the two bytes C3 A9 in the UTF-8
    // log.
    EXPECT_EQ(Log().at(2), "GetSessionId passport=a&b \xC3\xA9 zero=0 status=65537000");
}

// Told to, both interfaces hand out strings whose length prefix ends at the text with
// no NUL there: other units follow, which a caller that reads past the length meets.
TEST_F(ComponentTest, HandsOutUnterminatedStringsWhenTold) {
    WriteConfig({{"account", "{}"},
                 {"sessionId", "S-1"},
                 {"userInfo", {{"strings", "unterminated"}}},
                 {"server", {{"strings", "unterminated"}}}});
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    mirel::UniqueBstr record;
    info->GetAccountRecord(record.Put());
    // The first object is still alive. Create takes the new module reference before the old one is
    // dropped, so the DLL stays loaded under it.
    IMirelServer* server = Create<IMirelServer>();
    ASSERT_NE(server, nullptr);
    mirel::UniqueBstr sessionId;
    std::int32_t status = mirel::SessionStatusPreset;
    server->GetSessionId(L"p", 0, sessionId.Put(), &status);
    for (const auto& [string, text] : {std::pair{record.Get(), L"{}"}, std::pair{sessionId.Get(), L"S-1"}}) {
        ASSERT_NE(string, nullptr);
        // The same string is read in two ways. BstrText goes by the length prefix and gives "{}";
        // the std::wstring constructor below runs to the first NUL and so also picks up the units
        // after the text.
        EXPECT_EQ(mirel::BstrText(string), text);
        EXPECT_EQ(std::wstring(string), text + std::wstring(L"Xbeyond-the-length\\\x01B6"));
    }
    server->Release();
    info->Release();
}

struct RecordCase {
    const char* name;
    // A null value writes no file at all, which is a different case from an empty object, whose
    // file holds {}.
    Json config;
    std::optional<std::wstring> record;  // none: no string handed out
};

// CTest names the cases by what this prints.
void PrintTo(const RecordCase& testCase, std::ostream* out) { *out << testCase.name; }

// Takes the plain fixture and adds the parameter through WithParamInterface, because TestWithParam
// would bring in a second ::testing::Test base.
class ComponentRecordTest : public ComponentTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(ComponentRecordTest, HandsOutTheConfiguredRecord) {
    if (!GetParam().config.is_null()) WriteConfig(GetParam().config);
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    mirel::UniqueBstr record;
    info->GetAccountRecord(record.Put());
    // Asks whether a string is expected, not whether it has text: the case EmptyText holds an
    // empty string and so expects a valid BSTR of length 0, while nullopt expects none.
    if (GetParam().record) {
        ASSERT_TRUE(record.IsValid());
        EXPECT_EQ(mirel::BstrText(record.Get()), *GetParam().record);
    } else {
        EXPECT_FALSE(record.IsValid());
    }
    info->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Records, ComponentRecordTest,
    ::testing::Values(
        RecordCase{"TextAsItStands", {{"account", "not json at all"}}, L"not json at all"},
        RecordCase{"EmptyText", {{"account", ""}}, L""},
        // Members keep the order of the config file, so tests can shuffle them.
        RecordCase{"ObjectAsCompactJson",
                   Json::parse(R"({"account":{"passport":"1","endtime":{"wYear":2025},"email":"e"}})"),
                   LR"({"passport":"1","endtime":{"wYear":2025},"email":"e"})"},
        RecordCase{"NullMeansNone", {{"account", nullptr}}, std::nullopt},
        RecordCase{"AbsentMeansNone", Json::object(), std::nullopt},
        RecordCase{"NoConfigFileMeansNone", Json(), std::nullopt}),
    mirel::CaseName());

// The result and the pointer are set apart because the factory can be told to give any pairing:
// S_OK with null and E_FAIL with an object are both among the cases.
struct FailureCase {
    const char* name;
    const char* factory;
    HRESULT factoryResult;
    bool pointerWritten;
};

// CTest names the cases by what this prints.
void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }

class ComponentFactoryTest : public ComponentTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ComponentFactoryTest, FailsAsToldForEitherInterface) {
    for (const char* key : {"userInfo", "server"}) {
        SCOPED_TRACE(key);
        WriteConfig({{key, {{"factory", GetParam().factory}}}});
        const GUID& iid = std::string(key) == "userInfo" ? mirel::IID_IMirelUserInfo : mirel::IID_IMirelServer;
        const auto factory = Load();
        ASSERT_NE(factory, nullptr);
        // Neither null nor a real object, so a null found afterwards was written by the factory
        // and not left over from here.
        void* object = reinterpret_cast<void*>(1);  // the factory must overwrite it
        EXPECT_EQ(factory(&iid, &object), GetParam().factoryResult);
        EXPECT_EQ(object != nullptr, GetParam().pointerWritten);
        // A written pointer carries a reference even when the factory reported E_FAIL, so it is
        // released whatever the result was.
        if (object != nullptr) static_cast<mirel::IMirelComponent*>(object)->Release();
        // The next interface starts from a fresh load with its own config.
        module_.Reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Factory, ComponentFactoryTest,
                         ::testing::Values(FailureCase{"Ok", "ok", S_OK, true},
                                           FailureCase{"Fail", "fail", E_FAIL, false},
                                           FailureCase{"Null", "null", S_OK, false},
                                           FailureCase{"FailWithPointer", "fail-with-pointer", E_FAIL, true}),
                         mirel::CaseName());

TEST_F(ComponentTest, InitializeFailsOnlyForTheInterfaceToldTo) {
    WriteConfig({{"server", {{"initialize", "fail"}}}});
    IMirelServer* server = Create<IMirelServer>();
    ASSERT_NE(server, nullptr);
    // A failed HRESULT has its top bit set and is negative as a signed number; the test leaves
    // open which failure code it is.
    EXPECT_LT(server->Initialize(1, 2), 0);
    server->Release();
    // Unloading lets the second half load the DLL anew, though the config file stays the same:
    // only "server" is told to fail.
    module_.Reset();
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Initialize(1, 2), S_OK);
    info->Release();
}

TEST_F(ComponentTest, ReferenceCountReachesZeroOnTheLastRelease) {
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    // 2 after one AddRef shows that the factory handed the object out with a count of 1.
    EXPECT_EQ(info->AddRef(), 2u);
    EXPECT_EQ(info->Release(), 1u);
    EXPECT_EQ(info->Release(), 0u);
}

// Even IUnknown, which a COM caller might expect to work, is not an interface this factory gives.
TEST_F(ComponentTest, UnknownInterfaceIsRefused) {
    const auto factory = Load();
    ASSERT_NE(factory, nullptr);
    void* object = nullptr;
    EXPECT_EQ(factory(&IID_IUnknown, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Log().back(), "factory unknown");
}

TEST_F(ComponentTest, ReadsTheConfigBesideItselfWhenNoneIsNamed) {
    // The fixture's variable names this very file, so it must be removed for the test to show
    // anything; then only the place beside the DLL can lead the component to it.
    ScopedEnvironment unset(L"MIRELCORE_CONFIG", nullptr);
    WriteConfig({{"account", "beside"}});
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    mirel::UniqueBstr record;
    info->GetAccountRecord(record.Put());
    ASSERT_TRUE(record.IsValid());
    EXPECT_EQ(std::wstring(record.Get()), L"beside");
    info->Release();
}

// What this thread sends to a debugger while it lives: OutputDebugString raises an
// exception that a debugger would take, here taken by a vectored handler first.
class DebuggerOutput {
public:
    // The 1 puts the handler ahead of those registered before it. The callback receives no context
    // argument, so it finds its object through the static current_, which means only one
    // DebuggerOutput may live at a time.
    DebuggerOutput() : handler_(AddVectoredExceptionHandler(1, &Take)) { current_ = this; }
    ~DebuggerOutput() {
        RemoveVectoredExceptionHandler(handler_);
        current_ = nullptr;
    }
    // A copy would remove the same handler a second time and clear current_ under the original.
    DebuggerOutput(const DebuggerOutput&) = delete;
    DebuggerOutput& operator=(const DebuggerOutput&) = delete;

    const std::vector<std::wstring>& Texts() const { return texts_; }

private:
    static constexpr DWORD PrintWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C
    static constexpr DWORD PrintAnsi = 0x40010006;  // DBG_PRINTEXCEPTION_C

    // The system passes the text as exception parameters: [0] is its length and [1] its address,
    // hence the check for at least two. Everything that is not a debug string is passed on
    // untouched.
    static LONG CALLBACK Take(EXCEPTION_POINTERS* exception) {
        const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
        if (current_ == nullptr || record.NumberParameters < 2 ||
            (record.ExceptionCode != PrintWide && record.ExceptionCode != PrintAnsi)) {
            return EXCEPTION_CONTINUE_SEARCH;
        }
        const auto text = record.ExceptionInformation[1];
        if (record.ExceptionCode == PrintWide) {
            current_->texts_.emplace_back(reinterpret_cast<const wchar_t*>(text));
        } else {
            const std::string ansi(reinterpret_cast<const char*>(text));
            // Widened byte by byte, which is right for ASCII text only.
            current_->texts_.emplace_back(ansi.begin(), ansi.end());
        }
        // Taking the exception ends the matter. A wide string that is not taken is sent again in
        // its ANSI form, and the text would then be recorded twice.
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    static inline DebuggerOutput* current_ = nullptr;
    void* handler_;
    std::vector<std::wstring> texts_;
};

// What the component says, in the three places it says it: its call log, the library's
// trace when MIREL3TH_TRACE names a file, and a debugger. Each line after "config <path>: ".
class ComponentSaysTest : public ComponentTest {
protected:
    // Calls the factory for IMirelUserInfo once and expects exactly `lines`, about the
    // config at `path`, in each of the three places.
    void ExpectSaid(const Lines& lines, const std::wstring& path) {
        // Must stand before Create, since the component speaks during the load and the factory
        // call.
        const DebuggerOutput debugger;
        IMirelUserInfo* info = Create<IMirelUserInfo>();
        ASSERT_NE(info, nullptr);
        info->Release();
        // Builds the three expectations side by side. For "missing: error 2 (File not found)" the
        // log has "config <path>: missing: ...", the trace has the same behind "mirelcore.dll
        // (development): ", and the debugger gets the trace's text with a line feed. The log order
        // is fixed too: "load", then the config lines, then the factory call.
        Lines log{"load"}, events;
        std::vector<std::wstring> texts;
        for (const std::string& line : lines) {
            const std::string said = "config " + ToUtf8(path) + ": " + line;
            log.push_back(said);
            events.push_back("mirelcore.dll (development): " + said);
            texts.push_back(L"mirelcore.dll (development): " + FromUtf8(said) + L"\n");
        }
        log.insert(log.end(), {"factory IMirelUserInfo", "Release IMirelUserInfo"});
        // The module is still loaded here, so no "unload" is expected.
        EXPECT_EQ(Log(), log);
        EXPECT_EQ(trace_.Events(), events);
        EXPECT_EQ(debugger.Texts(), texts);
    }

    std::wstring ConfigFile() const { return folder_.File(L"mirelcore.json"); }

    const TraceFile trace_{folder_.File(L"trace.log")};
};

struct UnusableConfigCase {
    const char* name;
    std::optional<std::string> bytes;  // none: no file
    std::string why;
};

void PrintTo(const UnusableConfigCase& testCase, std::ostream* out) { *out << testCase.name; }

class ComponentConfigTest : public ComponentSaysTest, public ::testing::WithParamInterface<UnusableConfigCase> {};

// A file it cannot use leaves every call of the library without a record: the component
// says why, with the path it looked at, on each factory call.
TEST_P(ComponentConfigTest, SaysWhyItCannotUseTheConfig) {
    // An empty string still writes a file, of zero bytes; only nullopt leaves the file out.
    if (GetParam().bytes) WriteUtf8File(ConfigFile(), *GetParam().bytes);
    ExpectSaid({GetParam().why}, ConfigFile());
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    mirel::UniqueBstr record;
    // S_FALSE is a success code, so a caller that tests only for failure has to look at the string
    // as well.
    EXPECT_EQ(info->GetAccountRecord(record.Put()), S_FALSE);
    info->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Configs, ComponentConfigTest,
    ::testing::Values(
        UnusableConfigCase{"Missing", std::nullopt, "missing: error 2 (File not found)"},
        UnusableConfigCase{"Empty", "", "not JSON: the file is empty"},
        UnusableConfigCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF", "not JSON: the file is empty"},
        UnusableConfigCase{"OnlyWhiteSpace", "\r\n  \r\n", "not JSON at line 3, column 1: the file ends where a value should start"},
        UnusableConfigCase{"Truncated", "{\n  \"account\": {\"passport\": \"p\"",
                           "not JSON at line 2, column 30: the file ends inside an object"},
        UnusableConfigCase{"TruncatedInAString", "{\"sessionId\": \"S-", "not JSON at line 1, column 18: the file ends inside a string"},
        UnusableConfigCase{"TrailingComma", "{\"account\": \"a\",\r\n}",
                           "not JSON at line 1, column 16: a comma before the closing bracket (JSON allows none there)"},
        UnusableConfigCase{"NoColon", "{\n  \"account\" \"a\"}", "not JSON at line 2, column 13: expected ':' after the member key"},
        UnusableConfigCase{"NoComma", "{\"a\": 1 \"b\": 2}", "not JSON at line 1, column 9: expected ',' or '}' after a member"},
        UnusableConfigCase{"KeyWithoutQuotes", "{account: 1}", "not JSON at line 1, column 2: expected a member key in double quotes"},
        // The column counts characters: "é" is two bytes of UTF-8 and one column.
        UnusableConfigCase{"BackslashOfAPath", "{\"sessionId\": \"\xC3\xA9:\\addon\"}",
                           "not JSON at line 1, column 18: an unknown escape (a backslash is written \\\\)"},
        UnusableConfigCase{"LineBreakInAString", "{\"sessionId\": \"a\nb\"}",
                           "not JSON at line 1, column 17: a control character in a string (a line break is written \\n)"},
        UnusableConfigCase{"SingleQuotes", "{\"sessionId\": 'S'}", "not JSON at line 1, column 15: expected a value"},
        UnusableConfigCase{"TwoValues", "{} {}", "not JSON at line 1, column 4: more after the value, which must be the only one"},
        UnusableConfigCase{"Utf16", std::string("\xFF\xFE{\0}\0", 6),
                           "not JSON: the file is UTF-16 (it starts with a UTF-16 byte order mark); save it as UTF-8"},
        UnusableConfigCase{"Array", "[1,2]", "not a JSON object but an array"},
        UnusableConfigCase{"Number", "42", "not a JSON object but a number"},
        UnusableConfigCase{"String", "\"account\"", "not a JSON object but a string"}),
    mirel::CaseName());

TEST_F(ComponentSaysTest, MissingFolder) {
    const std::wstring path = folder_.File(L"nowhere\\mirelcore.json");
    // Overrides the fixture's variable for this test. A missing folder gives error 3, where a
    // missing file in an existing folder gives 2.
    const ScopedEnvironment config(L"MIRELCORE_CONFIG", path);
    ExpectSaid({"missing: error 3 (Path not found)"}, path);
}

TEST_F(ComponentSaysTest, UnreadableBecauseAFolder) {
    // A folder takes the config's name: the path exists, but opening it as a file is refused with
    // error 5.
    ASSERT_TRUE(CreateDirectoryW(ConfigFile().c_str(), nullptr));
    ExpectSaid({"cannot be read: error 5 (Access denied)"}, ConfigFile());
}

TEST_F(ComponentSaysTest, UnreadableBecauseLocked) {
    WriteUtf8File(ConfigFile(), "{}");
    // Share mode 0 refuses every other open while this handle lives, so it has to stay in scope
    // until ExpectSaid has finished.
    const mirel::UniqueFile locked(
        CreateFileW(ConfigFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(locked.IsValid());
    ExpectSaid({"cannot be read: error 32 (Sharing violation)"}, ConfigFile());
}

// What editors on Windows often put first: taken as UTF-8's mark, without a word.
TEST_F(ComponentSaysTest, AcceptsAUtf8ByteOrderMark) {
    WriteUtf8File(ConfigFile(), "\xEF\xBB\xBF{\"account\": \"marked\"}");
    // An empty list asks for silence: no config line in the log, and nothing at all in the trace
    // or at the debugger.
    ExpectSaid({}, ConfigFile());
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    mirel::UniqueBstr record;
    info->GetAccountRecord(record.Put());
    EXPECT_EQ(mirel::BstrText(record.Get()), L"marked");
    info->Release();
}

struct MemberCase {
    const char* name;
    Json config;
    // The lines in the order they are said; ExpectSaid compares the order too.
    Lines said;
};

void PrintTo(const MemberCase& testCase, std::ostream* out) { *out << testCase.name; }

class ComponentMemberTest : public ComponentSaysTest, public ::testing::WithParamInterface<MemberCase> {};

// A member of another type, an unknown value or an unknown name: each is said, and the
// rest of the config is used.
TEST_P(ComponentMemberTest, SaysWhatItCannotUse) {
    WriteConfig(GetParam().config);
    ExpectSaid(GetParam().said, ConfigFile());
}

// Words are matched with their case, so "Fail" is unknown. "0x800700020" has nine hex digits, one
// more than allowed. Among unknown names, those at the top level come first and those inside
// userInfo after them, although userInfo stands between the two in the config.
INSTANTIATE_TEST_SUITE_P(
    Members, ComponentMemberTest,
    ::testing::Values(
        MemberCase{"InterfaceNotAnObject",
                   {{"userInfo", "fail"}, {"server", Json::array()}},
                   {"userInfo is a string, not an object: left out, the factory and Initialize succeed",
                    "server is an array, not an object: left out, the factory and Initialize succeed"}},
        MemberCase{"FactoryNotAString", {{"userInfo", {{"factory", 0}}}},
                   {"userInfo.factory is a number, not a string: taken as \"ok\""}},
        MemberCase{"FactoryUnknown", {{"server", {{"factory", "Fail"}}}},
                   {"server.factory is none of \"ok\", \"fail\", \"null\", \"fail-with-pointer\": taken as \"ok\""}},
        MemberCase{"InitializeNotAString", {{"userInfo", {{"initialize", true}}}},
                   {"userInfo.initialize is a truth value, not a string: taken as \"ok\""}},
        MemberCase{"InitializeUnknown", {{"userInfo", {{"initialize", "0x800700020"}}}},
                   {"userInfo.initialize is none of \"ok\", \"fail\" and \"0x\" with 1 to 8 hex digits: taken as \"ok\""}},
        MemberCase{"StringsUnknown", {{"server", {{"strings", "cut"}}}},
                   {"server.strings is none of \"whole\", \"unterminated\": taken as \"whole\""}},
        MemberCase{"UnknownNames",
                   {{"sessionID", "S"}, {"userInfo", {{"initialise", "fail"}}}, {"passport", "p"}},
                   {"sessionID is no member the component reads (account, sessionId, userInfo, server): left alone",
                    "passport is no member the component reads (account, sessionId, userInfo, server): left alone",
                    "userInfo.initialise is no member the component reads (factory, initialize, strings): left alone"}},
        // Any account and session id are handed out, null and absent ones are none.
        MemberCase{"EveryTypeItTakes",
                   {{"account", 42}, {"sessionId", nullptr}, {"userInfo", nullptr},
                    {"server", {{"factory", "null"}, {"initialize", "0x80004005"}}}},
                   {}}),
    mirel::CaseName());

// The counterpart to the complaints above: an empty object names nothing, yet it is a usable
// config and nothing is said about it.
TEST_F(ComponentTest, ReadsTheConfigWithoutAWord) {
    WriteConfig(Json::object());
    const DebuggerOutput debugger;
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    info->Release();
    EXPECT_EQ(Log(), (Lines{"load", "factory IMirelUserInfo", "Release IMirelUserInfo"}));
    EXPECT_TRUE(debugger.Texts().empty());
}

// Initialize returns the HRESULT the config spells, so that the library's handling of
// any code can be seen.
TEST_F(ComponentTest, InitializeReturnsTheHresultNamed) {
    // The first entry spells out the pair type so that the others can be bare braces. 0x80070002
    // is a failure code, while 2 and 0x8007 are positive and so count as success without being
    // S_OK. A prefix with no hex digits after it falls back to "ok", hence S_OK.
    for (const auto& [text, result] : {std::pair<const char*, HRESULT>{"0x80070002", HRESULT_FROM_WIN32(2)},
                                       {"0X00000002", 2},
                                       {"0x8007", 0x8007},
                                       {"0xnonsense", S_OK},
                                       {"0x", S_OK}}) {
        SCOPED_TRACE(text);
        WriteConfig({{"userInfo", {{"initialize", text}}}});
        IMirelUserInfo* info = Create<IMirelUserInfo>();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Initialize(1, 2), result);
        info->Release();
        // Each text gets a fresh load, so no round can see what the one before it left in the DLL.
        module_.Reset();
    }
}

TEST(NoFactoryComponent, ExportsNoFactory) {
    const mirel::UniqueModule module(LoadLibraryW(ProductFile(L"bin\\nofactory\\mirelcore.dll").c_str()));
    ASSERT_TRUE(module.IsValid());
    // Shows that the loader tests which use this DLL really meet a missing export and not a
    // factory that fails.
    EXPECT_EQ(GetProcAddress(module.Get(), mirel::MirelGetClassObjectName), nullptr);
}

}  // namespace
