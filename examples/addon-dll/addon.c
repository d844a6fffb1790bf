/* An add-on module as a host loads it: a DLL in a folder of its own, with mirel3th.dll
 * beside it. The host calls its one export, AddonRun, with the two ids it was given;
 * AddonRun makes all five calls and prints what each returned.
 *
 * mirel3th.dll loads the membership client's mirelcore.dll from its own folder, so the
 * development component and its mirelcore.json go beside mirel3th.dll, in the add-on's
 * folder, not beside the host. */
#include <mirel3th.h>

#include <windows.h>
#include <oleauto.h> /* SysFreeString */
#include <stdio.h>

static int Shown(const char* call, int result) {
    printf("%s returned %d\n", call, result);
    return result;
}

/* ids: "<firstId>&<secondId>". 0 when every call that can fail worked. */
__declspec(dllexport) int AddonRun(const wchar_t* ids) {
    MIREL3TH_BSTR info = NULL;
    int failed = 0;

    Init(ids);
    printf("Init returns nothing\n");

    if (GetUserInfo(&info)) {
        printf("GetUserInfo returned 1: %ls\n", info);
        SysFreeString(info);
    } else {
        printf("GetUserInfo returned 0: set MIREL3TH_TRACE to a file to see why\n");
        failed = 1;
    }
    failed |= !Shown("NavigateUrl", NavigateUrl(L"https://members.example.test/welcome"));
    failed |= !Shown("NavigateMirelUrl", NavigateMirelUrl(L"https://members.example.test/offers?ref=addon-dll"));

    ReportInfo(L"Open", L"tab=offers&source=addon-dll");
    printf("ReportInfo returns nothing: the report monitor for the first id shows whether the report arrived\n");
    fflush(stdout); /* before the host prints again, whatever C runtime it has */
    return failed;
}
