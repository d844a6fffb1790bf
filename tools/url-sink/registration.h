// Making a program the http and https handler of the machine it runs on, and undoing it.
//
// The shell looks the handler up in <root>\Software\Classes\<scheme>\shell\open\command.
// Windows reads it for the user (HKCU) before the machine (HKLM); Wine 8 reads only the
// machine's. So both roots get it, the machine's where the caller may write there. A
// command that was there before is kept beside ours and put back on unregistering.
// Everything happens in the registry of the system this runs on: under Wine, the
// prefix the caller runs in.
#pragma once

#include <string>
#include <vector>

namespace mirel::tools {

// What became of each scheme under each root, one line each for the user
// ("HKLM\Software\Classes\https: registered"), and whether that is what was asked.
struct HandlerChange {
    std::vector<std::wstring> lines;
    bool done = true;
};

// Makes `command` (e.g. "\"C:\\dev\\mirel-url-sink.exe\" \"%1\"") the open command of
// http and https under both roots; done when each scheme has it under one root at least
// (the machine's needs an administrator on Windows).
HandlerChange RegisterUrlHandler(const std::wstring& command);

// Where `command` is the open command, puts back the one it replaced, or removes it.
// Another program's command is left alone. Done when nothing failed.
HandlerChange UnregisterUrlHandler(const std::wstring& command);

}  // namespace mirel::tools
