// The Win32 plumbing of platform/ where its loops and owners could go wrong: values and
// paths longer than the first buffer, buffers that run out, and owners that move.
#include "platform/unique_any.h"
#include "platform/wide_string.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

namespace {

static_assert(!std::is_copy_constructible_v<mirel::UniqueHandle> && !std::is_copy_assignable_v<mirel::UniqueHandle>);
static_assert(std::is_nothrow_move_constructible_v<mirel::UniqueHandle>);

// Hands out one fixed buffer of `Capacity` units whatever is asked, as the trace does.
template <DWORD Capacity>
struct FixedRoom {
    wchar_t buffer[Capacity];
    wchar_t* operator()(DWORD& units) {
        units = Capacity;
        return buffer;
    }
};

class EnvironmentValueTest : public ::testing::Test {
protected:
    ~EnvironmentValueTest() override { SetEnvironmentVariableW(Name, nullptr); }
    static constexpr const wchar_t* Name = L"MIREL_PLATFORM_TEST";
};

TEST_F(EnvironmentValueTest, UnsetEmptyAndLongerThanTheFirstBuffer) {
    EXPECT_EQ(mirel::EnvironmentValue(Name), std::nullopt);
    SetEnvironmentVariableW(Name, L"");
    EXPECT_EQ(mirel::EnvironmentValue(Name), std::wstring());
    const std::wstring longValue(3 * MAX_PATH, L'v');
    SetEnvironmentVariableW(Name, longValue.c_str());
    EXPECT_EQ(mirel::EnvironmentValue(Name), longValue);
}

TEST_F(EnvironmentValueTest, NoValueWhenTheRoomRunsOut) {
    SetEnvironmentVariableW(Name, std::wstring(40, L'v').c_str());
    FixedRoom<41> enough;
    FixedRoom<40> tooSmall;  // no room for the NUL
    DWORD length = 0;
    EXPECT_TRUE(mirel::ReadEnvironmentValue(Name, enough, length));
    EXPECT_EQ(length, 40u);
    EXPECT_FALSE(mirel::ReadEnvironmentValue(Name, tooSmall, length));
}

TEST(ModulePath, WholeAndItsFolder) {
    const std::wstring path = mirel::ModuleFilePath(nullptr);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.substr(path.size() - 4), L".exe");
    const std::wstring folder = mirel::ModuleFolder(nullptr);
    EXPECT_EQ(folder, path.substr(0, path.rfind(L'\\') + 1));
    EXPECT_EQ(mirel::ModuleFolder(mirel::ThisModule()), folder);  // this program's own code
}

// A room that runs out leaves the path cut in the last buffer, at that buffer's size.
TEST(ModulePath, CutWhenTheRoomRunsOut) {
    const std::wstring path = mirel::ModuleFilePath(nullptr);
    FixedRoom<8> tooSmall;
    ASSERT_EQ(mirel::ReadModulePath(nullptr, tooSmall), 8u);
    EXPECT_EQ(std::wstring(tooSmall.buffer, 7), path.substr(0, 7));
}

TEST(FolderLength, UpToTheLastBackslash) {
    EXPECT_EQ(mirel::FolderLength(L"C:\\a\\b.dll", 10), 5u);
    EXPECT_EQ(mirel::FolderLength(L"b.dll", 5), 0u);
    EXPECT_EQ(mirel::FolderLength(L"", 0), 0u);
}

bool IsOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(UniqueAny, ClosesOnceWhereverItMoves) {
    mirel::UniqueEvent event(mirel::EventReset::Manual);
    const HANDLE raw = event.Get();
    ASSERT_TRUE(IsOpen(raw));
    mirel::UniqueHandle moved(std::move(event));
    EXPECT_FALSE(event.IsValid());
    EXPECT_EQ(moved.Get(), raw);
    mirel::UniqueHandle assigned;
    assigned = std::move(moved);
    EXPECT_FALSE(moved.IsValid());
    EXPECT_TRUE(IsOpen(raw));
    assigned.Reset();
    EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueAny, ReleaseHandsOverWithoutClosing) {
    mirel::UniqueHandle owner(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const HANDLE raw = owner.Release();
    EXPECT_FALSE(owner.IsValid());
    EXPECT_TRUE(IsOpen(raw));
    CloseHandle(raw);
}

TEST(UniqueAny, FileIsInvalidAsCreateFileFails) {
    const mirel::UniqueFile missing(CreateFileW(L"Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(missing.Get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(missing.IsValid());
}

}  // namespace
