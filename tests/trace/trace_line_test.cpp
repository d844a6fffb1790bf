#include "trace/trace_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/case_name.h"

namespace mirel {
namespace {

// Copies the finished text into a string, which compares by content and no longer depends on the
// line's buffer.
std::string Finished(TraceLine& line) { return std::string(line.Finish()); }

// The type of each argument picks the Append overload, so the numbers are given exact types:
// 4294967295 must print as unsigned and the lowest int32 with its sign. With empty system texts
// the HRESULT still shows its known name, while error 126 stands without parentheses.
TEST(TraceLine, PartsOneAfterAnother) {
    TraceLine line;
    line.Append("GetUserInfo: ");
    line.Append(u"Initialize(");
    line.Append(std::int32_t{-2147483647 - 1});
    line.Append(", ");
    line.Append(std::uint32_t{4294967295u});
    line.Append(") returned ");
    line.Append(Hresult{static_cast<std::int32_t>(0x80004005u)}, L"");
    line.Append(", ");
    line.Append(SystemError{126}, L"");
    EXPECT_EQ(Finished(line),
              "GetUserInfo: Initialize(-2147483648, 4294967295) returned 0x80004005 (E_FAIL), error 126\n");
}

// Each kind of code with the text the trace writes after it. The system texts here are
// made up; the system's real ones are seen through the DLL under Wine.
struct CodeCase {
    const char* name;
    // A plain function pointer, which the rows' lambdas convert to because they capture nothing.
    // Each row makes the call itself, since the kinds of code are different types.
    void (*append)(TraceLine& line);
    std::string text;
};

class TraceLineCodeTest : public testing::TestWithParam<CodeCase> {};

// For an HRESULT a known name wins over the system's text, as the row that passes "ignored" with 0
// shows; without either, the number stands alone. Shell results count as success from 33 up, so 32
// is still an error, and 17 has no name to show.
TEST_P(TraceLineCodeTest, HasItsName) {
    TraceLine line;
    GetParam().append(line);
    EXPECT_EQ(Finished(line), GetParam().text + "\n");
}

// Failure codes have the top bit set and do not fit in a signed 32-bit value, and the braces of
// Hresult refuse a narrowing conversion. The cast keeps the bits: 0x80004005 becomes -2147467259.
constexpr std::int32_t AsHresult(std::uint32_t value) { return static_cast<std::int32_t>(value); }

const CodeCase CodeCases[] = {
    {"SystemErrorWithText", [](TraceLine& l) { l.Append(SystemError{126}, L"Module not found.\r\n"); },
     "error 126 (Module not found)"},
    {"SystemErrorTextOnSeveralLines",
     [](TraceLine& l) { l.Append(SystemError{5}, L"  Access\r\nis \t denied...\r\n\r\n"); },
     "error 5 (Access is denied)"},
    {"SystemErrorTextInnerPeriodsKept", [](TraceLine& l) { l.Append(SystemError{1}, L"Wrong. Try again.\n"); },
     "error 1 (Wrong. Try again)"},
    {"SystemErrorWithoutText", [](TraceLine& l) { l.Append(SystemError{4294967295u}, L""); }, "error 4294967295"},
    {"SystemErrorTextOnlyBlanks", [](TraceLine& l) { l.Append(SystemError{7}, L" .\r\n"); }, "error 7"},
    {"SystemErrorTextNotAscii", [](TraceLine& l) { l.Append(SystemError{2}, L"Datei fehlt \u00e4.\r\n"); },
     "error 2 (Datei fehlt \xC3\xA4)"},
    // Inserts: filled with the subject where the error has one, else cut with the blanks
    // before them; the other escapes read as FormatMessageW reads them.
    {"InsertFilled",
     [](TraceLine& l) { l.Append(SystemError{193, L"C:\\addon\\mirelcore.dll"}, L"Bad EXE format for %1.\r\n"); },
     "error 193 (Bad EXE format for C:\\addon\\mirelcore.dll)"},
    {"InsertFilledAtTheStart",
     [](TraceLine& l) { l.Append(SystemError{193, L"addon.dll"}, L"%1 is not a valid Win32 application.\r\n"); },
     "error 193 (addon.dll is not a valid Win32 application)"},
    {"InsertCut", [](TraceLine& l) { l.Append(SystemError{193}, L"Bad EXE format for %1.\r\n"); },
     "error 193 (Bad EXE format for)"},
    {"InsertCutAtTheStart", [](TraceLine& l) { l.Append(SystemError{193}, L"%1 is not a valid Win32 application.\r\n"); },
     "error 193 (is not a valid Win32 application)"},
    {"InsertsWithFormatsAndTwoDigits",
     [](TraceLine& l) { l.Append(SystemError{1, L"a.txt"}, L"Cannot copy %1!s! to %12!ls!, %2.%nTry again."); },
     "error 1 (Cannot copy a.txt to a.txt, a.txt. Try again)"},
    {"InsertWithAnUnclosedFormat", [](TraceLine& l) { l.Append(SystemError{1, L"x"}, L"At %1!s and so on"); },
     "error 1 (At x)"},
    {"OnlyAnInsert", [](TraceLine& l) { l.Append(SystemError{1}, L" %1 "); }, "error 1"},
    {"Escapes", [](TraceLine& l) { l.Append(SystemError{1}, L"100%% done%. Next%!%tthen%r%nend%0 never seen"); },
     "error 1 (100% done. Next! then end)"},
    {"PercentAtTheEnd", [](TraceLine& l) { l.Append(SystemError{1}, L"Rate 5%"); }, "error 1 (Rate 5%)"},
    {"HresultInsertCut", [](TraceLine& l) { l.Append(Hresult{AsHresult(0x800700C1u)}, L"Bad EXE format for %1.\r\n"); },
     "0x800700C1 (Bad EXE format for)"},
    {"SOk", [](TraceLine& l) { l.Append(Hresult{0}, L"ignored"); }, "0x00000000 (S_OK)"},
    {"SFalse", [](TraceLine& l) { l.Append(Hresult{1}, L""); }, "0x00000001 (S_FALSE)"},
    {"ENotImpl", [](TraceLine& l) { l.Append(Hresult{AsHresult(0x80004001u)}, L""); }, "0x80004001 (E_NOTIMPL)"},
    {"ENoInterface", [](TraceLine& l) { l.Append(Hresult{AsHresult(0x80004002u)}, L""); },
     "0x80004002 (E_NOINTERFACE)"},
    {"EPointer", [](TraceLine& l) { l.Append(Hresult{AsHresult(0x80004003u)}, L""); }, "0x80004003 (E_POINTER)"},
    {"EUnexpected", [](TraceLine& l) { l.Append(Hresult{AsHresult(0x8000FFFFu)}, L""); },
     "0x8000FFFF (E_UNEXPECTED)"},
    {"EAccessDenied", [](TraceLine& l) { l.Append(Hresult{AsHresult(0x80070005u)}, L""); },
     "0x80070005 (E_ACCESSDENIED)"},
    {"EOutOfMemory", [](TraceLine& l) { l.Append(Hresult{AsHresult(0x8007000Eu)}, L""); },
     "0x8007000E (E_OUTOFMEMORY)"},
    {"EInvalidArg", [](TraceLine& l) { l.Append(Hresult{AsHresult(0x80070057u)}, L""); },
     "0x80070057 (E_INVALIDARG)"},
    {"OtherHresultWithText", [](TraceLine& l) { l.Append(Hresult{AsHresult(0x80070002u)}, L"File not found.\r\n"); },
     "0x80070002 (File not found)"},
    {"OtherHresultWithoutText", [](TraceLine& l) { l.Append(Hresult{2}, L""); }, "0x00000002"},
    {"ShellSuccess", [](TraceLine& l) { l.Append(ShellResult{33}); }, "33 (success)"},
    {"ShellSuccessHandle", [](TraceLine& l) { l.Append(ShellResult{0x00400000}); }, "4194304 (success)"},
    {"ShellNoAssociation", [](TraceLine& l) { l.Append(ShellResult{31}); }, "31 (SE_ERR_NOASSOC)"},
    {"ShellFileNotFound", [](TraceLine& l) { l.Append(ShellResult{2}); }, "2 (SE_ERR_FNF)"},
    {"ShellDllNotFound", [](TraceLine& l) { l.Append(ShellResult{32}); }, "32 (SE_ERR_DLLNOTFOUND)"},
    {"ShellOutOfResources", [](TraceLine& l) { l.Append(ShellResult{0}); }, "0 (out of memory or resources)"},
    {"ShellBadFormat", [](TraceLine& l) { l.Append(ShellResult{11}); }, "11 (ERROR_BAD_FORMAT)"},
    {"ShellUnknownCode", [](TraceLine& l) { l.Append(ShellResult{17}); }, "17"},
    {"NamedCode", [](TraceLine& l) { l.Append(NamedCode{6, "a colon must follow a member key"}); },
     "6 (a colon must follow a member key)"},
    {"CodeWithoutName", [](TraceLine& l) { l.Append(NamedCode{-2, nullptr}); }, "-2"},
    // What a file that the loader refused with error 193 is, from its headers.
    {"NoImage", [](TraceLine& l) { l.Append(ImageKind{false, 0, false}); }, "no PE image at all"},
    {"X64Dll", [](TraceLine& l) { l.Append(ImageKind{true, 0x8664, true}); },
     "a 64-bit (x64) DLL; mirel3th.dll loads only 32-bit components"},
    {"X64Program", [](TraceLine& l) { l.Append(ImageKind{true, 0x8664, false}); },
     "a 64-bit (x64) program; mirel3th.dll loads only 32-bit components"},
    {"Arm64Dll", [](TraceLine& l) { l.Append(ImageKind{true, 0xAA64, true}); },
     "a 64-bit ARM (ARM64) DLL; mirel3th.dll loads only 32-bit x86 components"},
    {"UnknownMachine", [](TraceLine& l) { l.Append(ImageKind{true, 0x0EBC, true}); },
     "a DLL for the machine 0x0EBC; mirel3th.dll loads only 32-bit x86 components"},
    {"X86ImageRefused", [](TraceLine& l) { l.Append(ImageKind{true, 0x014C, true}); },
     "a 32-bit x86 DLL that the system cannot load: damaged or cut short"},
};

INSTANTIATE_TEST_SUITE_P(Codes, TraceLineCodeTest, testing::ValuesIn(CodeCases), CaseName());


// The casts pick one overload each, as a bare nullptr would fit all three pointer types. The line
// feed still comes, so the finished line is not empty.
TEST(TraceLine, NullTextsAppendNothing) {
    TraceLine line;
    line.Append(static_cast<const char*>(nullptr));
    line.Append(static_cast<const char16_t*>(nullptr));
    line.Append(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(Finished(line), "\n");
}

struct Utf16Case {
    const char* name;
    std::u16string text;
    std::string utf8;
};

class TraceLineUtf16Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(TraceLineUtf16Test, BecomesUtf8) {
    TraceLine line;
    line.Append(std::u16string_view(GetParam().text));
    EXPECT_EQ(Finished(line), GetParam().utf8 + "\n");
}

// A surrogate without its partner becomes U+FFFD, the bytes EF BF BD, and the unit after it is
// kept: 0xD83D followed by "x" gives those three bytes and then "x".
const Utf16Case Utf16Cases[] = {
    {"Ascii", u"C:\\addon\\mirelcore.dll", "C:\\addon\\mirelcore.dll"},
    {"TwoAndThreeBytes", u"dossier \u00e9t\u00e9 \u4e2d", "dossier \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD"},
    {"SurrogatePair", u"\U0001F600", "\xF0\x9F\x98\x80"},
    {"LoneHighSurrogate", std::u16string(1, char16_t{0xD83D}) + u"x", "\xEF\xBF\xBDx"},
    {"LoneLowSurrogate", std::u16string(1, char16_t{0xDE00}), "\xEF\xBF\xBD"},
};

INSTANTIATE_TEST_SUITE_P(Texts, TraceLineUtf16Test, testing::ValuesIn(Utf16Cases), CaseName());

// Room for the marker and the line feed is kept back, so a full line is cut, marked
// and ended within the buffer.
constexpr std::size_t Room = TraceLine::Capacity - 4;

struct CutCase {
    const char* name;
    // One byte for each character, so its length is also the number of bytes used.
    std::string before;  // ASCII filling the line up to a chosen point
    std::u16string text;
    std::string kept;    // what of `text` stays
};

class TraceLineCutTest : public testing::TestWithParam<CutCase> {};

// The two appends after the cut check that the line stays closed. In ThreeByteCharacterAtTheEdge
// two bytes are still free and 42 would fit in them, yet it must not appear.
TEST_P(TraceLineCutTest, NeverOverrunsNorSplitsACharacter) {
    TraceLine line;
    line.Append(GetParam().before);
    line.Append(std::u16string_view(GetParam().text));
    line.Append("never seen");
    line.Append(42);
    const std::string finished = Finished(line);
    EXPECT_TRUE(line.WasCut());
    EXPECT_LE(finished.size(), TraceLine::Capacity);
    EXPECT_EQ(finished, GetParam().before + GetParam().kept + "...\n");
}

// In PairAtTheEdge five bytes are free: "ab" takes two, and the pair needs four of the remaining
// three, so it is left out whole. In ExactlyFull the character takes the last three bytes, and it
// is the "!" that causes the cut. LongAscii needs its 5000 units to be more than Room.
const CutCase CutCases[] = {
    {"LongAscii", "", std::u16string(5000, u'a'), std::string(Room, 'a')},
    {"ThreeByteCharacterAtTheEdge", std::string(Room - 2, 'x'), u"\u4e2d", ""},
    {"PairAtTheEdge", std::string(Room - 5, 'x'), u"ab\U0001F600", "ab"},
    {"ExactlyFull", std::string(Room - 3, 'x'), u"\u4e2d!", "\xE4\xB8\xAD"},
};

INSTANTIATE_TEST_SUITE_P(Lines, TraceLineCutTest, testing::ValuesIn(CutCases), CaseName());

// Text that is UTF-8 already follows the same rule: one byte is free and the character needs two,
// so neither is written.
TEST(TraceLine, CutUtf8TextKeepsWholeCharacters) {
    TraceLine line;
    line.Append(std::string(Room - 1, 'x'));
    line.Append("\xC3\xA9");
    EXPECT_EQ(Finished(line), std::string(Room - 1, 'x') + "...\n");
}

// Text may be cut in the middle, but a number may not: three bytes are free, and "123" would read
// as another value than 12345.
TEST(TraceLine, NumberThatDoesNotFitIsLeftOutWhole) {
    TraceLine line;
    line.Append(std::string(Room - 3, 'x'));
    line.Append(12345);
    EXPECT_EQ(Finished(line), std::string(Room - 3, 'x') + "...\n");
}

// The cut begins with the first byte beyond Room. A line of exactly Room bytes gets just its line
// feed, and the space kept for the marker stays unused.
TEST(TraceLine, LineThatFitsExactlyIsNotCut) {
    TraceLine line;
    line.Append(std::string(Room, 'x'));
    EXPECT_FALSE(line.WasCut());
    EXPECT_EQ(Finished(line), std::string(Room, 'x') + "\n");
}

// Of the 20 free bytes, "error 2 (" takes 9 and leaves 11 for the system's text. The closing
// parenthesis comes after the cut and is dropped with the rest.
TEST(TraceLine, LongSystemTextIsCutLikeAnyOther) {
    TraceLine line;
    line.Append(std::string(Room - 20, 'x'));
    line.Append(SystemError{2}, std::wstring(100, L'a'));
    const std::string finished = Finished(line);
    EXPECT_TRUE(line.WasCut());
    EXPECT_EQ(finished, std::string(Room - 20, 'x') + "error 2 (" + std::string(11, 'a') + "...\n");
}

}  // namespace
}  // namespace mirel
