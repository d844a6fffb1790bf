// What mirel3th.dll's file promises to the host that loads it: the five exports by their
// plain names and nothing else, and imports from system DLLs only, so that it loads with
// nothing beside it but mirelcore.dll. What the development component's file shows of
// the runtime it carries. And the hardening of every image the kit ships.
#include "pe_image.h"
#include "test_bed.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace mirel::test;

namespace {

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bed_.Library().IsLoaded()); }

    Image LoadedImage() const { return Image(GetModuleHandleW((bed_.Folder() + L"mirel3th.dll").c_str())); }

    LibraryBed bed_;
};

TEST_F(ImageTest, ExportsExactlyTheFivePlainNames) {
    const Image image = LoadedImage();
    EXPECT_EQ(image.ExportNames(),
              (std::set<std::string>{"GetUserInfo", "Init", "NavigateMirelUrl", "NavigateUrl", "ReportInfo"}));
    EXPECT_EQ(image.ExportedFunctionCount(), 5u) << "an export by ordinal only";
}

// A DLL of the compiler's runtime (libstdc++, libgcc, winpthread) is not in the system
// folder, and a clean machine does not have it.
void ExpectImportsOnlyFromSystemDlls(const Image& image) {
    wchar_t system[MAX_PATH];
    ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
    const auto imports = image.Imports();
    ASSERT_FALSE(imports.empty());
    for (const auto& [dll, functions] : imports) {
        const std::wstring path = std::wstring(system) + L"\\" + FromUtf8(dll);
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << dll << " is not a system DLL";
    }
}

TEST_F(ImageTest, ImportsOnlyFromSystemDlls) { ExpectImportsOnlyFromSystemDlls(LoadedImage()); }

// A TLS index taken at every load and never given back ends a host that reloads a DLL
// about a thousand times. So after a run of loads, calls and unloads, the process can
// take as many indices as before. The first run comes before the count: what this
// process sets up once on its first calls is no leak.
DWORD FreeTlsIndices() {
    std::vector<DWORD> taken;
    for (DWORD index = TlsAlloc(); index != TLS_OUT_OF_INDEXES; index = TlsAlloc()) taken.push_back(index);
    for (const DWORD index : taken) TlsFree(index);
    return static_cast<DWORD>(taken.size());
}

template <typename LoadAndUnload>
void ExpectNoTlsIndexKept(LoadAndUnload loadAndUnload) {
    loadAndUnload();
    const DWORD before = FreeTlsIndices();
    ASSERT_GT(before, 0u);
    constexpr int Loads = 20;
    for (int load = 0; load < Loads; ++load) loadAndUnload();
    EXPECT_EQ(FreeTlsIndices(), before) << Loads << " loads kept TLS indices";
}

TEST_F(ImageTest, GivesBackTheTlsIndexItTakes) {
    bed_.WriteConfig({{"account", SmallAccountRecord}});
    bed_.UnloadLibrary();
    // An id of its own, so that the reports reach no other test's window.
    const std::wstring ids = std::to_wstring(UniqueFirstId()) + L"&34";
    ExpectNoTlsIndexKept([this, &ids] {
        CheckedLibrary library(bed_.Folder() + L"mirel3th.dll");
        ASSERT_TRUE(library.IsLoaded());
        library.Init(ids.c_str());
        EXPECT_EQ(library.GetUserInfoResult(), 1);
        library.ReportInfo(L"Open", L"x=1");
    });
}

// The library loads the component for every call. The C++ exception runtime registers a
// DLL's unwind tables behind a semaphore that nothing closes; a component that imports
// CreateSemaphore carries that runtime and leaks a handle at every unload.
class ComponentImageTest : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(ComponentImageTest, CarriesNoRuntimeThatLeaksAtUnload) {
    const ScopedEnvironment noLog(L"MIRELCORE_LOG", nullptr);
    const mirel::UniqueModule module(LoadLibraryW(ProductFile(GetParam()).c_str()));
    ASSERT_TRUE(module.IsValid());
    const auto imports = Image(module.Get()).Imports();
    const auto kernel = imports.find("kernel32.dll");
    ASSERT_NE(kernel, imports.end());
    for (const char* create : {"CreateSemaphoreA", "CreateSemaphoreW", "CreateSemaphoreExA", "CreateSemaphoreExW"}) {
        EXPECT_EQ(kernel->second.count(create), 0u) << create;
    }
}

TEST_P(ComponentImageTest, GivesBackTheTlsIndexItTakes) {
    const ScopedEnvironment noLog(L"MIRELCORE_LOG", nullptr);
    ExpectNoTlsIndexKept([path = ProductFile(GetParam())] {
        const mirel::UniqueModule module(LoadLibraryW(path.c_str()));
        ASSERT_TRUE(module.IsValid());
    });
}

INSTANTIATE_TEST_SUITE_P(Components, ComponentImageTest,
                         ::testing::Values(L"bin\\mirelcore.dll", L"bin\\nofactory\\mirelcore.dll"),
                         [](const auto& testCase) { return testCase.index == 0 ? "Normal" : "NoFactory"; });

// Every image that ships, read from its file: the loader may place it anywhere and
// never runs its data, it registers no SEH handler (or lists them all in a SafeSEH
// table, which scanners ask of 32-bit images), and it needs nothing but system DLLs.
struct ShippedImage {
    const wchar_t* file;
    const char* name;
};

class ShippedImageTest : public ::testing::TestWithParam<ShippedImage> {
protected:
    void SetUp() override { ASSERT_TRUE(file_.IsValid()) << ToUtf8(GetParam().file) << " is no PE image"; }

    const MappedImageFile file_{ProductFile(GetParam().file)};
};

TEST_P(ShippedImageTest, IsHardened) {
    const Image image = file_.Read();
    const WORD flags = image.DllCharacteristics();
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) << std::hex << flags;
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT) << std::hex << flags;
    EXPECT_TRUE((flags & IMAGE_DLLCHARACTERISTICS_NO_SEH) || image.SafeSehHandlerCount() > 0)
        << "neither NO_SEH nor a SafeSEH table: " << std::hex << flags;
}

TEST_P(ShippedImageTest, ImportsOnlyFromSystemDlls) { ExpectImportsOnlyFromSystemDlls(file_.Read()); }

constexpr ShippedImage ShippedImages[] = {
    {L"bin\\mirel3th.dll", "Library"},
    {L"bin\\mirel3th-host.exe", "Host"},
    {L"bin\\mirelcore.dll", "Component"},
    {L"bin\\nofactory\\mirelcore.dll", "NoFactory"},
    {L"bin\\mirel-report-monitor.exe", "ReportMonitor"},
    {L"bin\\mirel-url-sink.exe", "UrlSink"},
};
INSTANTIATE_TEST_SUITE_P(Kit, ShippedImageTest, ::testing::ValuesIn(ShippedImages),
                         mirel::CaseName());

}  // namespace
