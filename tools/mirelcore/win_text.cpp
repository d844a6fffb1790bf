/*
 * Adapts the platform look-ups to the component's text buffers. The platform functions do the
 * reading and get callbacks that supply room or take pieces, so the memory stays in a TextBuffer.
 * Running out of memory shows as the buffer's failed mark, which callers have to test.
 */
#include "tools/mirelcore/win_text.h"

#include "platform/environment.h"
#include "platform/module_path.h"
#include "platform/utf8.h"
#include "platform/whole_file.h"

namespace mirelcore {

namespace {

// Room for the Win32 look-ups at the start of `text`, which forgets what it held.
auto RoomIn(WideText& text) {
    // Holds `text` by reference, so use it only while the buffer lives. Each call starts again
    // from an empty buffer, and gives null when memory ran out.
    return [&text](DWORD& units) {
        text.Truncate(0);
        return text.Extend(units);
    };
}

}  // namespace

bool EnvironmentValue(const wchar_t* name, WideText& value) {
    DWORD length = 0;
    if (!mirel::ReadEnvironmentValue(name, RoomIn(value), length)) return false;
    // The buffer's size is the room asked for, not the length of the value, so it is cut to what
    // was read.
    value.Truncate(length);
    return true;
}

WideText ThisModuleFolder() {
    WideText path;
    const DWORD length = mirel::ReadModulePath(mirel::ThisModule(), RoomIn(path));
    path.Truncate(mirel::FolderLength(path.Data(), length));
    return path;
}

DWORD ReadWholeFile(const wchar_t* path, Bytes& bytes) {
    const bool whole = mirel::ReadWholeFile(path, [&bytes](const char* piece, DWORD count) {
        bytes.Append(piece, count);
        // False once a piece could not be stored, since the bytes would no longer be whole.
        return !bytes.Failed();
    });
    return whole ? ERROR_SUCCESS : GetLastError();
}

void AppendUtf8(WideText& text, const char* utf8, std::size_t count) {
    mirel::ForEachUtf16(utf8, count, [&text](const mirel::Utf16Char& character) {
        // A character outside the basic plane brings two units, such as D83D DE00 for U+1F600.
        for (std::size_t unit = 0; unit < character.count; ++unit) text.Append(static_cast<wchar_t>(character.units[unit]));
    });
}

}  // namespace mirelcore
