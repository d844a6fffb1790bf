// What the headers of an image file say: which machine it is built for, or that it is
// no image at all, for a file that LoadLibraryW refused.
//
// Win32 alone, without the C++ library, as the rest of platform/.
#pragma once

#include <windows.h>

#include <string.h>

#include "platform/unique_any.h"

namespace mirel {

struct ImageHeaders {
    enum class Found {
        Nothing,  // the file could not be had (missing, no access): nothing is known
        NoImage,  // the file is there, and is no PE image
        Image,    // a PE image, for `machine`
    };
    Found found = Found::Nothing;
    WORD machine = 0;          // IMAGE_FILE_MACHINE_*
    WORD characteristics = 0;  // IMAGE_FILE_DLL among them
};

// Reads the headers of the file that LoadLibraryW finds for `path`, a whole path or a
// bare name, which the system's search order finds as it does for a load. The file is
// mapped as data, so none of its code runs, whatever machine it is for.
inline ImageHeaders ReadImageHeaders(const wchar_t* path) {
    ImageHeaders headers;
    const UniqueModule data(LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!data.IsValid()) {
        // Both are the file's contents: no MZ header, or an empty file.
        const DWORD error = GetLastError();
        if (error == ERROR_BAD_EXE_FORMAT || error == ERROR_FILE_INVALID) headers.found = ImageHeaders::Found::NoImage;
        return headers;
    }
    // A data file's handle is the address of its view with the low bits set.
    const auto* view = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(data.Get()) & ~ULONG_PTR{3});
    MEMORY_BASIC_INFORMATION region = {};
    if (VirtualQuery(view, &region, sizeof region) == 0) return headers;
    const SIZE_T size = region.RegionSize - static_cast<SIZE_T>(view - static_cast<const BYTE*>(region.BaseAddress));

    headers.found = ImageHeaders::Found::NoImage;
    IMAGE_DOS_HEADER dos;
    if (size < sizeof dos) return headers;
    memcpy(&dos, view, sizeof dos);
    const auto at = static_cast<SIZE_T>(static_cast<DWORD>(dos.e_lfanew));
    DWORD signature = 0;
    IMAGE_FILE_HEADER file;
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || at > size || size - at < sizeof signature + sizeof file) return headers;
    memcpy(&signature, view + at, sizeof signature);
    if (signature != IMAGE_NT_SIGNATURE) return headers;
    memcpy(&file, view + at + sizeof signature, sizeof file);
    headers.found = ImageHeaders::Found::Image;
    headers.machine = file.Machine;
    headers.characteristics = file.Characteristics;
    return headers;
}

}  // namespace mirel
