// The component loader, seen through GetUserInfo and the component's call log: the order
// of calls, each way a component can fail, where the component is looked for, and what
// is left behind (no component loaded, the current directory moved).
#include "test_bed.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

using namespace mirel::test;

namespace {

TEST(Loader, LoadingTheLibraryLoadsNoComponent) {
    LibraryBed bed;
    ASSERT_TRUE(bed.Library().IsLoaded());
    EXPECT_FALSE(ComponentLoaded());
    EXPECT_TRUE(bed.ComponentLog().empty());
}

TEST(Loader, CallsInOrder) {
    LibraryBed bed;
    bed.WriteConfig({{"account", SmallAccountRecord}});
    bed.Library().Init(L"5&6");
    EXPECT_EQ(bed.Library().GetUserInfoResult(), 1);
    EXPECT_EQ(bed.ComponentLog(),
              (Lines{"load", "factory IMirelUserInfo", "Initialize IMirelUserInfo 5 6", "GetAccountRecord",
                     "Uninitialize IMirelUserInfo", "Release IMirelUserInfo", "unload"}));
}

struct FailureCase {
    const char* name;
    Json userInfo;
    Lines log;
};

// CTest names the cases by what this prints.
void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }

class LoaderFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Whatever goes wrong, an interface pointer the factory wrote is uninitialised and
// released, the file is unloaded, and GetUserInfo gives 0.
TEST_P(LoaderFailureTest, CarriesOnWithoutTheComponent) {
    LibraryBed bed;
    bed.WriteConfig({{"account", SmallAccountRecord}, {"userInfo", GetParam().userInfo}});
    bed.Library().Init(L"5&6");
    BSTR slot = reinterpret_cast<BSTR>(0x1234);
    EXPECT_EQ(bed.Library().GetUserInfo(&slot), 0);
    EXPECT_EQ(slot, reinterpret_cast<BSTR>(0x1234));
    EXPECT_EQ(bed.ComponentLog(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Component, LoaderFailureTest,
    ::testing::Values(
        FailureCase{"FactoryFails", {{"factory", "fail"}}, {"load", "factory IMirelUserInfo", "unload"}},
        FailureCase{"FactoryGivesNull", {{"factory", "null"}}, {"load", "factory IMirelUserInfo", "unload"}},
        FailureCase{"FactoryFailsButWritesThePointer",
                    {{"factory", "fail-with-pointer"}},
                    {"load", "factory IMirelUserInfo", "Uninitialize IMirelUserInfo", "Release IMirelUserInfo",
                     "unload"}},
        FailureCase{"InitializeFails",
                    {{"initialize", "fail"}},
                    {"load", "factory IMirelUserInfo", "Initialize IMirelUserInfo 5 6", "Uninitialize IMirelUserInfo",
                     "Release IMirelUserInfo", "unload"}}),
    mirel::CaseName());

TEST(Loader, ComponentWithoutFactoryIsUnloadedAgain) {
    LibraryBed bed(Component::NoFactory);
    EXPECT_EQ(bed.Library().GetUserInfoResult(), 0);
    EXPECT_EQ(bed.ComponentLog(), (Lines{"load", "unload"}));
}

TEST(Loader, ComponentAbsentEverywhere) {
    LibraryBed bed(Component::None);
    EXPECT_EQ(bed.Library().GetUserInfoResult(), 0);
    EXPECT_TRUE(bed.ComponentLog().empty());
}

// Absent beside the library, the component is loaded by its bare name through the
// system's search order; here from a folder added with SetDllDirectoryW.
TEST(Loader, ComponentOnTheSearchPathIsFoundByItsBareName) {
    LibraryBed bed(Component::None);
    const ComponentOnSearchPath searchPath;
    bed.WriteConfig({{"account", SmallAccountRecord}});
    EXPECT_EQ(bed.Library().GetUserInfoResult(), 1);
    EXPECT_EQ(bed.ComponentLog().front(), "load");
    EXPECT_EQ(bed.ComponentLog().back(), "unload");
}

// A component on the search path must not win over the one beside the library.
TEST(Loader, ComponentBesideTheLibraryComesFirst) {
    LibraryBed bed(Component::NoFactory);
    const ComponentOnSearchPath searchPath;
    bed.WriteConfig({{"account", SmallAccountRecord}});
    EXPECT_EQ(bed.Library().GetUserInfoResult(), 0);
}

class CurrentDirectoryTest : public ::testing::TestWithParam<Component> {};

// The loader moves the current directory to the library's folder and leaves it there,
// whether or not it finds a component.
TEST_P(CurrentDirectoryTest, IsTheLibraryFolderAfterwards) {
    LibraryBed bed(GetParam());
    TempFolder elsewhere;
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.Path().c_str()));
    bed.Library().GetUserInfoResult();
    EXPECT_TRUE(SameFolder(CurrentDirectory(), bed.Folder()))
        << ToUtf8(CurrentDirectory()) << " vs " << ToUtf8(bed.Folder());
    SetCurrentDirectoryW(bed.Folder().c_str());  // so `elsewhere` can be removed
}

INSTANTIATE_TEST_SUITE_P(Component, CurrentDirectoryTest,
                         ::testing::Values(Component::Normal, Component::None),
                         [](const auto& testCase) { return testCase.param == Component::Normal ? "Present" : "Absent"; });

// The library's folder is taken whole from its own path: never cut at MAX_PATH (a cut
// path names another folder), and never narrowed to the ANSI code page.
struct FolderCase {
    const char* name;
    std::wstring subfolder;
};

void PrintTo(const FolderCase& testCase, std::ostream* out) { *out << testCase.name; }

class LibraryFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(LibraryFolderTest, ComponentBesideTheLibraryIsFound) {
    TempFolder root;
    // The long-path prefix lets the folders be made and filled beyond MAX_PATH.
    std::wstring folder = L"\\\\?\\" + root.Path();
    for (size_t start = 0; start < GetParam().subfolder.size();) {
        const size_t end = GetParam().subfolder.find(L'\\', start);
        folder += GetParam().subfolder.substr(start, end - start + 1);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
        start = end + 1;
    }
    CopyInto(ProductFile(L"bin\\mirel3th.dll"), folder);
    CopyInto(ProductFile(L"bin\\mirelcore.dll"), folder);
    ScopedEnvironment config(L"MIRELCORE_CONFIG", nullptr);
    WriteUtf8File(folder + L"mirelcore.json", Json{{"account", SmallAccountRecord}}.dump());
    const std::wstring previous = CurrentDirectory();
    {
        CheckedLibrary library(folder + L"mirel3th.dll");
        ASSERT_TRUE(library.IsLoaded());
        EXPECT_EQ(library.GetUserInfoResult(), 1);
    }
    SetCurrentDirectoryW(previous.c_str());
}

std::wstring LongSubfolder() {
    std::wstring subfolder;
    while (subfolder.size() < 300) subfolder += L"a-rather-long-folder-name-to-pass-max-path\\";
    return subfolder;
}

INSTANTIATE_TEST_SUITE_P(Paths, LibraryFolderTest,
                         ::testing::Values(FolderCase{"LongerThanMaxPath", LongSubfolder()},
                                           FolderCase{"SpacesAndNonAscii", L"dossier \u00e9t\u00e9 \u4e2d\u6587\\"}),
                         mirel::CaseName());

}  // namespace
