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

// The version resource of each built image read from here on; the checks above are
// done. That the header's version text agrees with its three numbers is the configure
// step's check (cmake/MirelVersion.cmake, tests/version_text.cmake).
#include "test_bed.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mirel::test;

namespace {

// An image's VERSIONINFO: the fixed file version and the texts of US English, Unicode.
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

// Each image the kit holds: its file, and what its resource says it is.
struct VersionedImage {
    const wchar_t* file;
    const char* name;
    const char* originalFilename;
    DWORD fileType;
};

void PrintTo(const VersionedImage& image, std::ostream* out) { *out << image.name; }

class VersionResourceTest : public ::testing::TestWithParam<VersionedImage> {};

// The header's version, the project's copyright line (LICENSE's) and the file's own name.
TEST_P(VersionResourceTest, NamesTheVersionAndTheCopyright) {
    const VersionResource resource(ProductFile(GetParam().file));
    const VS_FIXEDFILEINFO* fixed = resource.Fixed();
    ASSERT_NE(fixed, nullptr) << "no VERSIONINFO";
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), MIREL3TH_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), MIREL3TH_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), MIREL3TH_VERSION_PATCH);
    EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), MIREL3TH_VERSION_MAJOR);
    EXPECT_EQ(fixed->dwFileType, GetParam().fileType);
    EXPECT_EQ(ToUtf8(resource.Text(L"ProductVersion")), MIREL3TH_VERSION_TEXT);
    EXPECT_EQ(ToUtf8(resource.Text(L"FileVersion")), MIREL3TH_VERSION_TEXT);
    EXPECT_EQ(ToUtf8(resource.Text(L"ProductName")), "mirel3th");
    EXPECT_EQ(ToUtf8(resource.Text(L"LegalCopyright")), MIREL_COPYRIGHT);
    EXPECT_EQ(ToUtf8(resource.Text(L"OriginalFilename")), GetParam().originalFilename);
    EXPECT_NE(resource.Text(L"FileDescription"), L"");
}

constexpr VersionedImage VersionedImages[] = {
    {L"bin\\mirel3th.dll", "Library", "mirel3th.dll", VFT_DLL},
    {L"bin\\mirel3th-host.exe", "Host", "mirel3th-host.exe", VFT_APP},
    {L"bin\\mirelcore.dll", "Component", "mirelcore.dll", VFT_DLL},
    {L"bin\\nofactory\\mirelcore.dll", "NoFactory", "mirelcore.dll", VFT_DLL},
    {L"bin\\mirel-report-monitor.exe", "ReportMonitor", "mirel-report-monitor.exe", VFT_APP},
    {L"bin\\mirel-url-sink.exe", "UrlSink", "mirel-url-sink.exe", VFT_APP},
};
INSTANTIATE_TEST_SUITE_P(Kit, VersionResourceTest, ::testing::ValuesIn(VersionedImages), mirel::CaseName());

}  // namespace
