/* A stand-in for the program that loads add-on modules:
 *   addon-host <path of the add-on DLL>
 * loads the DLL from its folder, calls its AddonRun with the ids 1234&5678 and prints
 * what it returned.
 *
 * LOAD_WITH_ALTERED_SEARCH_PATH makes Windows look for the add-on's own imports, such as
 * mirel3th.dll, in the add-on's folder first; a plain LoadLibraryW would look beside the
 * host. A path relative to the current folder is made whole first: the flag needs one. */
#include <windows.h>
#include <stdio.h>

typedef int (*AddonRunFn)(const wchar_t* ids);

int wmain(int argc, wchar_t** argv) {
    wchar_t path[MAX_PATH];
    HMODULE addon;
    AddonRunFn run;
    int result;

    if (argc != 2) {
        fprintf(stderr, "usage: addon-host <add-on DLL>\n");
        return 2;
    }
    if (GetFullPathNameW(argv[1], MAX_PATH, path, NULL) == 0) {
        fprintf(stderr, "addon-host: no path %ls: error %lu\n", argv[1], GetLastError());
        return 3;
    }
    addon = LoadLibraryExW(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (addon == NULL) {
        fprintf(stderr, "addon-host: cannot load %ls: error %lu\n", path, GetLastError());
        return 3;
    }
    run = (AddonRunFn)(void (*)(void))GetProcAddress(addon, "AddonRun");
    if (run == NULL) {
        fprintf(stderr, "addon-host: %ls has no export AddonRun\n", path);
        FreeLibrary(addon);
        return 3;
    }
    printf("addon-host: loaded %ls\n", argv[1]);
    fflush(stdout);
    result = run(L"1234&5678");
    printf("addon-host: AddonRun returned %d\n", result);
    FreeLibrary(addon);
    return result;
}
