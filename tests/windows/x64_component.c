/* A mirelcore.dll for x64, which a 32-bit process cannot load: its factory export is
 * the component's, so that only the machine tells it apart. Nothing of it ever runs. */
__declspec(dllexport) long __stdcall MirelGetClassObject(const void* iid, void** object)
{
    (void)iid;
    *object = 0;
    return (long)0x80004005L; /* E_FAIL */
}
