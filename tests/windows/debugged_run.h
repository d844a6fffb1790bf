// A program run to its end under this process as its debugger, for what it tells a
// debugger (OutputDebugStringW), which nothing else of it shows.
#pragma once

#include "test_bed.h"

#include <string>

namespace mirel::test {

struct DebuggedRun {
    bool started = false;
    DWORD exitCode = 0;
    Lines debugOutput;  // each string without its line feed, as the process sent it
    Lines output;       // standard output, line by line
    Lines errors;       // standard error
};

// Starts `command` with this process's environment, debugs it until it ends and
// collects what it sent; its exceptions are its own to handle. The program must end by
// itself within a minute, else it is ended and the run is marked unfinished (exit code
// 259).
DebuggedRun RunDebugged(const std::wstring& command);

}  // namespace mirel::test
