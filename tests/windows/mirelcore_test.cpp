// The development component by itself, loaded straight from a temporary folder: the DLL
// tests trust it to hand out what its config says, fail the way it is told to, and log
// every call.
#include "test_bed.h"

#include "membership/mirel_interfaces.h"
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

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        CopyInto(ProductFile(L"bin\\mirelcore.dll"), folder_.Path());
    }

    void WriteConfig(const Json& config) { WriteUtf8File(folder_.File(L"mirelcore.json"), config.dump()); }

    mirel::MirelGetClassObjectFn Load() {
        module_.Reset(LoadLibraryW(folder_.File(L"mirelcore.dll").c_str()));
        EXPECT_TRUE(module_.IsValid());
        if (!module_.IsValid()) return nullptr;
        return mirel::ProcAddress<mirel::MirelGetClassObjectFn>(module_.Get(), mirel::MirelGetClassObjectName);
    }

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
    std::wstring log_ = folder_.File(L"mirelcore.log");
    ScopedEnvironment config_{L"MIRELCORE_CONFIG", folder_.File(L"mirelcore.json")};
    ScopedEnvironment logVariable_{L"MIRELCORE_LOG", log_};
    mirel::UniqueModule module_;
};

TEST_F(ComponentTest, LogsEveryCallOfAUserInfoRound) {
    WriteConfig({{"account", "{\"passport\":\"p\"}"}});
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Initialize(-7, 2147483647), S_OK);
    mirel::UniqueBstr record;
    info->GetAccountRecord(record.Put());
    ASSERT_TRUE(record.IsValid());
    EXPECT_EQ(mirel::BstrText(record.Get()), L"{\"passport\":\"p\"}");
    info->Uninitialize();
    EXPECT_EQ(info->Release(), 0u);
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
    EXPECT_EQ(Log().at(2), "GetSessionId passport=a&b \xC3\xA9 zero=0 status=65537000");
}

struct RecordCase {
    const char* name;
    Json config;
    std::optional<std::wstring> record;  // none: no string handed out
};

// CTest names the cases by what this prints.
void PrintTo(const RecordCase& testCase, std::ostream* out) { *out << testCase.name; }

class ComponentRecordTest : public ComponentTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(ComponentRecordTest, HandsOutTheConfiguredRecord) {
    if (!GetParam().config.is_null()) WriteConfig(GetParam().config);
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    mirel::UniqueBstr record;
    info->GetAccountRecord(record.Put());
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
        void* object = reinterpret_cast<void*>(1);  // the factory must overwrite it
        EXPECT_EQ(factory(&iid, &object), GetParam().factoryResult);
        EXPECT_EQ(object != nullptr, GetParam().pointerWritten);
        if (object != nullptr) static_cast<mirel::IMirelComponent*>(object)->Release();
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
    EXPECT_LT(server->Initialize(1, 2), 0);
    server->Release();
    module_.Reset();
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Initialize(1, 2), S_OK);
    info->Release();
}

TEST_F(ComponentTest, ReferenceCountReachesZeroOnTheLastRelease) {
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->AddRef(), 2u);
    EXPECT_EQ(info->Release(), 1u);
    EXPECT_EQ(info->Release(), 0u);
}

TEST_F(ComponentTest, UnknownInterfaceIsRefused) {
    const auto factory = Load();
    ASSERT_NE(factory, nullptr);
    void* object = nullptr;
    EXPECT_EQ(factory(&IID_IUnknown, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Log().back(), "factory unknown");
}

TEST_F(ComponentTest, ReadsTheConfigBesideItselfWhenNoneIsNamed) {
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
    DebuggerOutput() : handler_(AddVectoredExceptionHandler(1, &Take)) { current_ = this; }
    ~DebuggerOutput() {
        RemoveVectoredExceptionHandler(handler_);
        current_ = nullptr;
    }
    DebuggerOutput(const DebuggerOutput&) = delete;
    DebuggerOutput& operator=(const DebuggerOutput&) = delete;

    const std::vector<std::wstring>& Texts() const { return texts_; }

private:
    static constexpr DWORD PrintWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C
    static constexpr DWORD PrintAnsi = 0x40010006;  // DBG_PRINTEXCEPTION_C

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
            current_->texts_.emplace_back(ansi.begin(), ansi.end());
        }
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    static inline DebuggerOutput* current_ = nullptr;
    void* handler_;
    std::vector<std::wstring> texts_;
};

struct UnusableConfigCase {
    const char* name;
    std::optional<std::string> text;  // none: no file
    const char* why;
};

void PrintTo(const UnusableConfigCase& testCase, std::ostream* out) { *out << testCase.name; }

class ComponentConfigTest : public ComponentTest, public ::testing::WithParamInterface<UnusableConfigCase> {};

// Every call of the library would fail for want of a record: the component says why,
// with the path it looked at, in its log and to a debugger, on each factory call.
TEST_P(ComponentConfigTest, SaysWhyItCannotUseTheConfig) {
    const std::wstring path = folder_.File(L"mirelcore.json");
    if (GetParam().text) WriteUtf8File(path, *GetParam().text);
    const std::string said = "config " + ToUtf8(path) + ": " + GetParam().why;
    const DebuggerOutput debugger;
    IMirelUserInfo* info = Create<IMirelUserInfo>();
    ASSERT_NE(info, nullptr);
    info->Release();
    EXPECT_EQ(Log(), (Lines{"load", said, "factory IMirelUserInfo", "Release IMirelUserInfo"}));
    EXPECT_EQ(debugger.Texts(), std::vector<std::wstring>{L"mirelcore: " + FromUtf8(said) + L"\n"});
}

INSTANTIATE_TEST_SUITE_P(Configs, ComponentConfigTest,
                         ::testing::Values(UnusableConfigCase{"Missing", std::nullopt, "missing (error 2)"},
                                           UnusableConfigCase{"NoValidJson", "{\"account\": \"a\",}", "no valid JSON"},
                                           UnusableConfigCase{"Empty", "", "no valid JSON"},
                                           UnusableConfigCase{"NoObject", "[\"account\"]", "no JSON object"}),
                         mirel::CaseName());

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
        module_.Reset();
    }
}

TEST(NoFactoryComponent, ExportsNoFactory) {
    const mirel::UniqueModule module(LoadLibraryW(ProductFile(L"bin\\nofactory\\mirelcore.dll").c_str()));
    ASSERT_TRUE(module.IsValid());
    EXPECT_EQ(GetProcAddress(module.Get(), mirel::MirelGetClassObjectName), nullptr);
}

}  // namespace
