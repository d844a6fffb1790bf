/* An add-on module's calls in plain C: all five functions, what each returned, and the
 * string that GetUserInfo hands over freed by its new owner, the caller.
 *
 * Run it with mirel3th.dll, the development mirelcore.dll and a mirelcore.json beside
 * it (see the kit's README). Its exit status is 0 when every call that can fail worked. */
#include <mirel3th.h>

#include <windows.h>
#include <oleauto.h> /* SysFreeString */
#include <stdio.h>

int main(void) {
    MIREL3TH_BSTR info = NULL;
    int gotInfo;
    int opened;
    int openedMirel;

    /* The two ids: the first names the report window, both go to the component. */
    Init(L"1234&5678");
    printf("Init returns nothing\n");

    gotInfo = GetUserInfo(&info);
    if (gotInfo) {
        printf("GetUserInfo returned 1: %ls\n", info);
        SysFreeString(info); /* the caller owns the string */
    } else {
        printf("GetUserInfo returned 0: set MIREL3TH_TRACE to a file to see why\n");
    }

    opened = NavigateUrl(L"https://members.example.test/welcome");
    printf("NavigateUrl returned %d\n", opened);
    openedMirel = NavigateMirelUrl(L"https://members.example.test/offers?ref=c-addon");
    printf("NavigateMirelUrl returned %d\n", openedMirel);

    /* Sent only when the report window of the first id exists; no result either way. */
    ReportInfo(L"Open", L"tab=offers&source=c-addon");
    printf("ReportInfo returns nothing: the report monitor for 1234 shows whether the report arrived\n");
    return gotInfo && opened && openedMirel ? 0 : 1;
}
