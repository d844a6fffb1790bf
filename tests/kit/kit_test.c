/* An add-on module in miniature, in plain C: compiled against mirel3th.h, linked with
 * the import library, and run with mirel3th.dll and the development mirelcore.dll
 * beside it. A mismatch of calling convention or of decorated names between the
 * header, the import library and the DLL fails here, at link or at run time. */
#include <mirel3th.h>

#include <oleauto.h>
#include <stdio.h>
#include <wchar.h>

/* What GetUserInfo makes of the account record in mirelcore.json beside this program. */
static const wchar_t ExpectedUserInfo[] =
    L"{\"email\":\"kit.user@example.test\",\"endtime\":\"2026-12-31 23:59:58\",\"passport\":\"kit.user\"}";

static int failures;

static void Check(int passed, const char* what) {
    printf("%s: %s\n", passed ? "ok" : "FAILED", what);
    if (!passed) ++failures;
}

static void CheckUserInfo(void) {
    BSTR info = NULL;
    Check(GetUserInfo(&info) == 1, "GetUserInfo returns 1 when the component has an account record");
    Check(info != NULL && SysStringLen(info) == wcslen(ExpectedUserInfo) && wcscmp(info, ExpectedUserInfo) == 0,
          "GetUserInfo hands over the user-info JSON as a BSTR of the right length");
    /* printf, not wprintf: stdout is already byte-oriented. */
    if (info != NULL && wcscmp(info, ExpectedUserInfo) != 0) printf("  got: %ls\n", info);
    SysFreeString(info); /* the caller owns it */
}

int main(void) {
    /* An id no other test's report window uses: the tests share one Wine prefix. */
    Init(L"9041&77");
    CheckUserInfo();
    CheckUserInfo(); /* a second call loads the component anew and works the same */

    Check(GetUserInfo(NULL) == 0, "GetUserInfo with no slot returns 0");
    Check(NavigateUrl(NULL) == 0, "NavigateUrl with no address returns 0");
    Check(NavigateUrl(L"") == 0, "NavigateUrl with an empty address returns 0");
    Check(NavigateMirelUrl(L"") == 0, "NavigateMirelUrl with an empty address returns 0");

    /* No report window exists for 9041: the call has nothing to report and must return. */
    ReportInfo(L"Open", L"x=1");
    ReportInfo(NULL, NULL);
    Check(1, "ReportInfo without a report window returns");

    /* Still sound after the calls above: the stack and the module state survived them. */
    CheckUserInfo();
    return failures == 0 ? 0 : 1;
}
