// What the development component hands out and how it misbehaves, read from a JSON file:
//
//   {"account": "<record text>" | {...} | null,  "sessionId": "<text>",
//    "userInfo": {"factory": "ok" | "fail" | "null" | "fail-with-pointer",
//                 "initialize": "ok" | "fail" | "0x<HRESULT>",
//                 "strings": "whole" | "unterminated"},
//    "server":   {...the same...}}
//
// The path comes from MIRELCORE_CONFIG, else mirelcore.json beside the DLL.
#pragma once

#include "tools/mirelcore/text_buffer.h"

namespace mirelcore {

enum class FactoryMode {
    Ok,               // S_OK and a new interface
    Fail,             // E_FAIL, pointer left null
    Null,             // S_OK, but a null pointer
    FailWithPointer,  // E_FAIL, yet the interface pointer is written
};

// How the strings an interface hands out end.
enum class StringEnd {
    Whole,         // as SysAllocStringLen makes them: a NUL after the length
    Unterminated,  // the length prefix stops at the text, and other units follow it
};

struct InterfaceBehaviour {
    FactoryMode factory = FactoryMode::Ok;
    long initializeResult = 0;  // the HRESULT Initialize returns: S_OK, E_FAIL or any named
    StringEnd strings = StringEnd::Whole;
};

// A text that may be absent.
struct OptionalText {
    bool present = false;
    WideText text;
};

struct ComponentConfig {
    OptionalText account;    // absent: GetAccountRecord hands back no string
    OptionalText sessionId;  // absent: GetSessionId hands back no string
    InterfaceBehaviour userInfo;
    InterfaceBehaviour server;

    // A missing, unreadable or malformed file gives the defaults: both interfaces work,
    // no account record and no session id; a member of another type, or an unknown
    // value, reads as its default. The library's calls then fail or come out empty
    // without saying why, so the component says it, with the path it looked at: in the
    // call log, in the library's trace (MIREL3TH_TRACE) and to a debugger.
    static ComponentConfig Load();
};

}  // namespace mirelcore
