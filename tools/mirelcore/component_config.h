// What the development component hands out and how it misbehaves, read from a JSON file:
//
//   {"account": "<record text>" | {...} | null,  "sessionId": "<text>",
//    "userInfo": {"factory": "ok" | "fail" | "null" | "fail-with-pointer",
//                 "initialize": "ok" | "fail"},
//    "server":   {...the same...}}
//
// The path comes from MIRELCORE_CONFIG, else mirelcore.json beside the DLL.
#pragma once

#include "text_buffer.h"

namespace mirelcore {

enum class FactoryMode {
    Ok,               // S_OK and a new interface
    Fail,             // E_FAIL, pointer left null
    Null,             // S_OK, but a null pointer
    FailWithPointer,  // E_FAIL, yet the interface pointer is written
};

struct InterfaceBehaviour {
    FactoryMode factory = FactoryMode::Ok;
    bool initializeFails = false;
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
    // no account record and no session id.
    static ComponentConfig Load();
};

}  // namespace mirelcore
