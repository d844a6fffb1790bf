// Making this program a browser the user can choose and the http/https handler where
// the shell looks one up, and undoing exactly that.
//
// Windows 8 and later open http and https with the program that the user's UserChoice
// names (user_choice.h). That key carries a hash, so no program can set it: a program
// can only offer itself as a choice, with a ProgId of its own, Capabilities that name
// the schemes it takes, and an entry under RegisteredApplications, all of them the
// user's (HKCU). Where no UserChoice is set, and under Wine, which reads none, the shell
// reads <root>\Software\Classes\<scheme>\shell\open\command: Windows the user's before
// the machine's, Wine 8 the machine's (HKLM) alone. The machine's handlers are every
// user's, so HKLM is written only when the caller asks for it.
//
// Everything happens in the registry of the system this runs on: under Wine, the
// prefix the caller runs in. What --register changes under a root is written down
// there first (undo_record.h), and --unregister undoes that and nothing else.
#pragma once

#include <string>
#include <vector>

namespace mirel::tools {

// The ProgId that the user's choice names once the user picks the sink.
inline constexpr wchar_t SinkProgId[] = L"mirel3th.UrlSink";
// Its name in Settings' lists of browsers.
inline constexpr wchar_t SinkName[] = L"mirel URL sink";
inline constexpr const wchar_t* UrlSchemes[] = {L"http", L"https"};

// What became of each key, one line each ("HKLM\Software\Classes\https: registered"),
// and whether nothing failed.
struct HandlerChange {
    std::vector<std::wstring> lines;
    bool done = true;
};

// Makes `command` (e.g. "\"C:\\dev\\mirel-url-sink.exe\" --address %1") the open
// command of the sink's ProgId and of http and https under HKCU, and of http and https
// under HKLM too when `machine`.
HandlerChange RegisterUrlHandler(const std::wstring& command, bool machine);

// Undoes what --register recorded under HKCU and HKLM: puts back each value it replaced
// and deletes what it made, where nobody changed it since; what was changed since is
// left alone and named.
HandlerChange UnregisterUrlHandler();

}  // namespace mirel::tools
