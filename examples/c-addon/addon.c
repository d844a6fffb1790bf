/* An add-on module's calls in plain C: all five functions, and the string that
 * GetUserInfo hands over freed by its new owner, the caller.
 *
 * Run it with mirel3th.dll, the development mirelcore.dll and a mirelcore.json beside
 * it (see the kit's README). Its exit status is 0 when every call that can fail worked. */
#include <mirel3th.h>

#include <windows.h>
#include <oleauto.h> /* SysFreeString */
#include <stdio.h>

int main(void) {
    MIREL3TH_BSTR info = NULL;
    int opened;
    int opened_mirel;

    /* The two ids: the first names the report window, both go to the component. */
    Init(L"1234&5678");

    if (!GetUserInfo(&info)) {
        printf("GetUserInfo gave 0: set MIREL3TH_TRACE to a file to see why\n");
        return 1;
    }
    printf("user info: %ls\n", info);
    SysFreeString(info); /* the caller owns the string */

    opened = NavigateUrl(L"https://members.example.test/welcome");
    opened_mirel = NavigateMirelUrl(L"https://members.example.test/offers?ref=c-addon");
    printf("NavigateUrl %d, NavigateMirelUrl %d\n", opened, opened_mirel);

    /* Sent only when the report window of the first id exists; no result either way. */
    ReportInfo(L"Open", L"tab=offers&source=c-addon");
    printf("report sent\n");
    return opened && opened_mirel ? 0 : 1;
}
