/* Makes a key of this user's registry unwritable, or writable again, so that the URL
 * sink's tests meet the registry refusing a change:
 *   registry_lock lock|unlock KEY
 * KEY lies below HKCU; lock makes it where it is missing. A locked key can be read by
 * everyone and changed by no one; an unlocked one changed by everyone. */
#include <windows.h>
#include <sddl.h>
#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv)
{
    HKEY key = NULL;
    PSECURITY_DESCRIPTOR security = NULL;
    LONG status;
    int lock;

    if (argc != 3 || (wcscmp(argv[1], L"lock") != 0 && wcscmp(argv[1], L"unlock") != 0)) {
        fputs("usage: registry_lock lock|unlock KEY\n", stderr);
        return 2;
    }
    lock = wcscmp(argv[1], L"lock") == 0;
    status = RegCreateKeyExW(HKEY_CURRENT_USER, argv[2], 0, NULL, 0, READ_CONTROL | WRITE_DAC, NULL, &key, NULL);
    if (status != ERROR_SUCCESS) {
        fprintf(stderr, "registry_lock: cannot open the key: error %ld\n", status);
        return 1;
    }
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(lock ? L"D:P(A;;KR;;;WD)" : L"D:P(A;;KA;;;WD)",
                                                              SDDL_REVISION_1, &security, NULL)) {
        fprintf(stderr, "registry_lock: no security descriptor: error %lu\n", GetLastError());
        RegCloseKey(key);
        return 1;
    }
    status = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, security);
    LocalFree(security);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        fprintf(stderr, "registry_lock: cannot set the key's security: error %ld\n", status);
        return 1;
    }
    return 0;
}
