// An add-on module's calls in C++: GetUserInfo's string owned by a small RAII type, so
// that it is freed on every path, once.
//
// Run it with mirel3th.dll, the development mirelcore.dll and a mirelcore.json beside
// it (see the kit's README). Its exit status is 0 when every call that can fail worked.
#include <mirel3th.h>

// mirel3th.h includes no Windows header; this program asks <windows.h> not to define
// min and max as macros, which would break std::min and std::max.
#define NOMINMAX
#include <windows.h>
#include <oleauto.h>  // SysFreeString, SysStringLen
#include <stdio.h>

namespace {

// Owns the string that GetUserInfo hands over; frees it with SysFreeString.
class UserInfo {
public:
    UserInfo() = default;
    ~UserInfo() { SysFreeString(text_); }
    UserInfo(const UserInfo&) = delete;
    UserInfo& operator=(const UserInfo&) = delete;
    UserInfo(UserInfo&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    UserInfo& operator=(UserInfo&& other) noexcept {
        if (this != &other) {
            SysFreeString(text_);
            text_ = other.text_;
            other.text_ = nullptr;
        }
        return *this;
    }

    // Asks the library anew; false (and the old text kept) when it gives 0.
    bool Fetch() {
        MIREL3TH_BSTR fresh = nullptr;
        if (!GetUserInfo(&fresh)) return false;
        SysFreeString(text_);
        text_ = fresh;
        return true;
    }

    const wchar_t* Text() const { return text_ != nullptr ? text_ : L""; }
    unsigned Length() const { return SysStringLen(text_); }

private:
    MIREL3TH_BSTR text_ = nullptr;
};

}  // namespace

int main() {
    // The two ids: the first names the report window, both go to the component.
    Init(L"1234&5678");
    printf("Init returns nothing\n");

    UserInfo info;
    const bool gotInfo = info.Fetch();
    if (gotInfo) {
        printf("GetUserInfo returned 1 (%u characters): %ls\n", info.Length(), info.Text());
    } else {
        printf("GetUserInfo returned 0: set MIREL3TH_TRACE to a file to see why\n");
    }

    const int opened = NavigateUrl(L"https://members.example.test/welcome");
    printf("NavigateUrl returned %d\n", opened);
    const int openedMirel = NavigateMirelUrl(L"https://members.example.test/offers?ref=cpp-addon");
    printf("NavigateMirelUrl returned %d\n", openedMirel);

    // Sent only when the report window of the first id exists; no result either way.
    ReportInfo(L"Open", L"tab=offers&source=cpp-addon");
    printf("ReportInfo returns nothing: the report monitor for 1234 shows whether the report arrived\n");
    return gotInfo && opened && openedMirel ? 0 : 1;
}  // info frees its string here
