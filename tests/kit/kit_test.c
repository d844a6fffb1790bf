/* An add-on module in miniature, in plain C: compiled against mirel3th.h, linked with
 * one of the kit's import libraries, and run with mirel3th.dll and the development
 * mirelcore.dll beside it. A mismatch of calling convention or of decorated names between
 * the header, the import library and the DLL fails here, at link or at run time.
 *
 * It calls nothing of a C runtime, only the Windows API, so that toolchains that link
 * none (clang-cl with lld-link and /nodefaultlib) build it as they are. */
#include <mirel3th.h>

/* mirel3th.h includes no Windows header; oleauto.h needs the base types in front. */
#include <windows.h>
#include <oleauto.h>

/* What GetUserInfo makes of the account record in mirelcore.json beside this program. */
static const wchar_t ExpectedUserInfo[] =
    L"{\"email\":\"kit.user@example.test\",\"endtime\":\"2026-12-31 23:59:58\",\"passport\":\"kit.user\"}";

static int failures;

static void Print(const char* text) {
    DWORD length = 0;
    DWORD written;
    while (text[length] != '\0') ++length;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, NULL);
}

static void Check(int passed, const char* what) {
    Print(passed ? "ok: " : "FAILED: ");
    Print(what);
    Print("\n");
    if (!passed) ++failures;
}

static int SameText(BSTR text, const wchar_t* expected, UINT expectedLength) {
    UINT i;
    if (text == NULL || SysStringLen(text) != expectedLength) return 0;
    for (i = 0; i < expectedLength; ++i) {
        if (text[i] != expected[i]) return 0;
    }
    return 1;
}

static void CheckUserInfo(void) {
    BSTR info = NULL;
    Check(GetUserInfo(&info) == 1, "GetUserInfo returns 1 when the component has an account record");
    if (SameText(info, ExpectedUserInfo, sizeof ExpectedUserInfo / sizeof ExpectedUserInfo[0] - 1)) {
        Check(1, "GetUserInfo hands over the user-info JSON as a BSTR of the right length");
    } else {
        char got[256];
        Check(0, "GetUserInfo hands over the user-info JSON as a BSTR of the right length");
        if (info != NULL && WideCharToMultiByte(CP_UTF8, 0, info, -1, got, sizeof got, NULL, NULL) > 0) {
            Print("  got: ");
            Print(got);
            Print("\n");
        }
    }
    SysFreeString(info); /* the caller owns it */
}

/* Where the frame of a function called from main begins. A call whose callee pops
 * other than what its caller pushed leaves main's stack pointer moved, and so this. */
static __declspec(noinline) void* StackMark(void) { return __builtin_frame_address(0); }

int main(void) {
    void* const mark = StackMark();
    /* An id no other test's report window uses: the tests share one Wine prefix. */
    Init(L"9041&77");
    CheckUserInfo();
    CheckUserInfo(); /* a second call loads the component anew and works the same */

    Check(GetUserInfo(NULL) == 0, "GetUserInfo with no slot returns 0");
    Check(NavigateUrl(NULL) == 0, "NavigateUrl with no address returns 0");
    Check(NavigateUrl(L"") == 0, "NavigateUrl with an empty address returns 0");
    Check(NavigateMirelUrl(L"") == 0, "NavigateMirelUrl with an empty address returns 0");

    /* No report window exists for 9041: the call has nothing to report and returns. */
    ReportInfo(L"Open", L"x=1");
    ReportInfo(NULL, NULL);
    Check(StackMark() == mark, "every call pops its own arguments (__stdcall): main's stack is where it was");

    /* Still sound after the calls above: the stack and the module state survived them. */
    CheckUserInfo();
    return failures == 0 ? 0 : 1;
}
