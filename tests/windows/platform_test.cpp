// The Win32 plumbing of platform/ where its loops and owners could go wrong: values and
// paths longer than the first buffer, buffers that run out, and owners that move.
#include "platform/unique_any.h"
#include "platform/utf8.h"
#include "platform/wide_string.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

namespace {

static_assert(!std::is_copy_constructible_v<mirel::UniqueHandle> && !std::is_copy_assignable_v<mirel::UniqueHandle>);
static_assert(std::is_nothrow_move_constructible_v<mirel::UniqueHandle>);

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
    mirel::FixedRoom<41> enough;
    mirel::FixedRoom<40> tooSmall;  // no room for the NUL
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
    mirel::FixedRoom<8> tooSmall;
    ASSERT_EQ(mirel::ReadModulePath(nullptr, tooSmall), 8u);
    EXPECT_EQ(std::wstring(tooSmall.buffer, 7), path.substr(0, 7));
}

// The system takes the folder from TMP first; one longer than MAX_PATH gives none.
TEST(TemporaryFolder, WithItsBackslashOrNoneWhenTooLong) {
    const std::wstring folder = mirel::TemporaryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    EXPECT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);

    const std::optional<std::wstring> tmp = mirel::EnvironmentValue(L"TMP");
    SetEnvironmentVariableW(L"TMP", (L"C:\\" + std::wstring(2 * MAX_PATH, L't')).c_str());
    const std::wstring tooLong = mirel::TemporaryFolder();
    SetEnvironmentVariableW(L"TMP", tmp ? tmp->c_str() : nullptr);
    EXPECT_EQ(tooLong, L"");
}

TEST(FolderLength, UpToTheLastBackslash) {
    EXPECT_EQ(mirel::FolderLength(L"C:\\a\\b.dll", 10), 5u);
    EXPECT_EQ(mirel::FolderLength(L"b.dll", 5), 0u);
    EXPECT_EQ(mirel::FolderLength(L"", 0), 0u);
}

std::u16string DecodeUtf8(std::string_view bytes) {
    std::u16string text;
    mirel::ForEachUtf16(bytes.data(), bytes.size(), [&text](const mirel::Utf16Char& character) {
        text.append(character.units, character.count);
    });
    return text;
}

// Well-formed sequences of each length, and one U+FFFD for each maximal part of an
// ill-formed one: the byte that breaks a sequence starts the next.
TEST(Utf8Decoder, WellFormedAndEachIllFormedPart) {
    const struct {
        std::string_view bytes;
        std::u16string_view text;
    } cases[] = {
        {"", u""},
        {"a\x7F", u"a\x7F"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE4\xB8\xAD", u"\u4E2D"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\x80" "a", u"\uFFFDa"},                           // a stray trail byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                        // overlong, two bytes
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},              // overlong, three bytes
        {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},    // overlong, four bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},              // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},    // beyond U+10FFFF
        {"\xE4\xB8", u"\uFFFD"},                              // cut at the end
        {"\xE4\xB8" "a\xF0\x9F\x98", u"\uFFFDa\uFFFD"},      // cut before more
        {"\xF5\xFF", u"\uFFFD\uFFFD"},                        // never a lead byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.text) << ::testing::PrintToString(std::string(c.bytes));
    }
}

// The decoder reads back every code point the encoder writes.
TEST(Utf8Decoder, ReadsBackEveryCodePointOfTheEncoder) {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        const mirel::Utf8Char encoded = mirel::EncodeUtf8(code);
        std::size_t at = 0;
        ASSERT_EQ(mirel::NextUtf8CodePoint(encoded.bytes, encoded.count, at), code);
        ASSERT_EQ(at, encoded.count);
    }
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
