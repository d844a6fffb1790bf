// Environment variables of the process, which may be unset, empty or of any length.
//
// Win32 and nothing else, for the development component too; wide_string.h has the
// std::wstring form.
#pragma once

#include <windows.h>

namespace mirel {

// Reads the value of the variable `name` into the buffer that `room(units)` hands out,
// as ReadModulePath does, asking again for as much room as the value needs. True with
// the value's length in `length` (0 for an empty value); false when the variable is unset
// or the room gives no more than the time before.
template <typename Room>
bool ReadEnvironmentValue(const wchar_t* name, Room&& room, DWORD& length) {
    DWORD given = 0;
    for (DWORD asked = MAX_PATH;;) {
        DWORD units = asked;
        wchar_t* buffer = room(units);
        if (buffer == nullptr || units <= given) return false;
        SetLastError(ERROR_SUCCESS);
        const DWORD got = GetEnvironmentVariableW(name, buffer, units);
        if (got == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
        if (got < units) {
            length = got;
            return true;
        }
        given = units;
        asked = got;  // what the value needs, its NUL included
    }
}

}  // namespace mirel
