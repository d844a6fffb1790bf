// The Win32 look-ups of the component, into text buffers: environment variables, the
// folder of this DLL, whole files, and UTF-8 to UTF-16.
#pragma once

#include "tools/mirelcore/text_buffer.h"

#include <windows.h>

namespace mirelcore {

// False when the variable is unset (or memory ran out); `value` holds it otherwise.
bool EnvironmentValue(const wchar_t* name, WideText& value);

// The folder of this DLL's file, up to and including its last backslash.
WideText ThisModuleFolder();

// ERROR_SUCCESS, or the system's code for why the file cannot be read whole; `bytes` is
// marked failed when memory ran out.
DWORD ReadWholeFile(const wchar_t* path, Bytes& bytes);

// Appends the UTF-16 form of `count` bytes of UTF-8 (invalid sequences as U+FFFD).
void AppendUtf8(WideText& text, const char* utf8, std::size_t count);

}  // namespace mirelcore
