// What a caller's compiler sees of mirel3th.h: the header comes first here, before any
// Windows header, as in an add-on's source that includes nothing else.
#include "include/mirel3th.h"

#include <algorithm>

// Some SDKs' <windows.h> define min and max as macros for C++ unless the caller asked
// them not to, which breaks std::min and std::max; the header brings in none of it.
#if defined(_WINDOWS_) || defined(_WINDEF_) || defined(min) || defined(max)
#error "mirel3th.h includes a Windows header"
#endif

namespace {

constexpr int Smaller = std::min(MIREL3TH_VERSION_MINOR, MIREL3TH_VERSION_PATCH);
constexpr int Larger = std::max(MIREL3TH_VERSION_MINOR, MIREL3TH_VERSION_PATCH);
static_assert(Smaller <= Larger, "std::min and std::max are the standard library's");

}  // namespace

// The version resource and the version text of the DLL read from here on; the checks
// above are done.
#include "test_bed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mirel::test;

namespace {

// The DLL's VERSIONINFO: the fixed file version and the ProductVersion text.
struct VersionResource {
    explicit VersionResource(const std::wstring& file) {
        DWORD ignored = 0;
        data_.resize(GetFileVersionInfoSizeW(file.c_str(), &ignored));
        if (data_.empty() || !GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(data_.size()), data_.data())) {
            data_.clear();
        }
    }

    const VS_FIXEDFILEINFO* Fixed() const { return static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\")); }
    std::wstring Text(const wchar_t* name) const {
        const auto* text = static_cast<const wchar_t*>(Query((std::wstring(L"\\StringFileInfo\\040904B0\\") + name).c_str()));
        return text != nullptr ? text : L"";
    }

private:
    const void* Query(const wchar_t* path) const {
        void* value = nullptr;
        UINT size = 0;
        if (data_.empty() || !VerQueryValueW(data_.data(), path, &value, &size) || size == 0) return nullptr;
        return value;
    }

    std::vector<BYTE> data_;
};

TEST(Header, NamesTheVersionOfTheDllBesideIt) {
    const VersionResource resource(ProductFile(L"bin\\mirel3th.dll"));
    const VS_FIXEDFILEINFO* fixed = resource.Fixed();
    ASSERT_NE(fixed, nullptr) << "no VERSIONINFO";
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), MIREL3TH_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), MIREL3TH_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), MIREL3TH_VERSION_PATCH);
    EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), MIREL3TH_VERSION_MAJOR);
    const std::string text = MIREL3TH_VERSION_TEXT;
    EXPECT_EQ(text, std::to_string(MIREL3TH_VERSION_MAJOR) + "." + std::to_string(MIREL3TH_VERSION_MINOR) + "." +
                        std::to_string(MIREL3TH_VERSION_PATCH));
    EXPECT_EQ(ToUtf8(resource.Text(L"ProductVersion")), text);
    EXPECT_EQ(ToUtf8(resource.Text(L"FileVersion")), text);
}

}  // namespace
