/* Runs the kit README's LoadedMirel3thVersion, compiled from the README's own text:
 * it finds nothing before mirel3th.dll is loaded, and the header's version once the
 * library named on the command line is.
 *   kit_loaded_version <path of mirel3th.dll> */
#include <windows.h>
#include <stdio.h>

#include "include/mirel3th.h"

int LoadedMirel3thVersion(WORD version[4]);

int main(int argc, char** argv)
{
    WORD version[4] = {0, 0, 0, 0};
    HMODULE library;
    if (argc != 2) {
        fprintf(stderr, "usage: kit_loaded_version <mirel3th.dll>\n");
        return 2;
    }
    if (LoadedMirel3thVersion(version)) {
        printf("a mirel3th.dll is loaded before the test loads one\n");
        return 1;
    }
    library = LoadLibraryA(argv[1]);
    if (library == NULL) {
        printf("cannot load %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    if (!LoadedMirel3thVersion(version)) {
        printf("no version of the loaded %s\n", argv[1]);
        return 1;
    }
    printf("loaded %u.%u.%u.%u\n", version[0], version[1], version[2], version[3]);
    FreeLibrary(library);
    return version[0] == MIREL3TH_VERSION_MAJOR && version[1] == MIREL3TH_VERSION_MINOR &&
                   version[2] == MIREL3TH_VERSION_PATCH && version[3] == 0
               ? 0
               : 1;
}
