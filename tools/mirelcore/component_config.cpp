#include "tools/mirelcore/component_config.h"

#include "tools/mirelcore/call_log.h"
#include "tools/mirelcore/config_json.h"
#include "tools/mirelcore/win_text.h"

#include <windows.h>

#include <cwchar>
#include <cstdint>

namespace mirelcore {

namespace {

WideText ConfigPath() {
    WideText path;
    if (EnvironmentValue(L"MIRELCORE_CONFIG", path)) return path;
    path = ThisModuleFolder();
    path.Append(L"mirelcore.json");
    return path;
}

FactoryMode ParseFactoryMode(const WideText& name) {
    if (name.Equals(L"fail")) return FactoryMode::Fail;
    if (name.Equals(L"null")) return FactoryMode::Null;
    if (name.Equals(L"fail-with-pointer")) return FactoryMode::FailWithPointer;
    return FactoryMode::Ok;
}

WideText StringMember(const JsonValue& object, const char* key) {
    WideText text;
    object.Member(key).AppendString(text);
    return text;
}

// "fail" is E_FAIL, "0x..." the HRESULT it spells; anything else S_OK.
long ParseInitializeResult(const WideText& name) {
    if (name.Equals(L"fail")) return static_cast<long>(E_FAIL);
    if (name.Size() > 2 && name.Data()[0] == L'0' && (name.Data()[1] == L'x' || name.Data()[1] == L'X')) {
        wchar_t* end = nullptr;
        const unsigned long value = std::wcstoul(name.Data() + 2, &end, 16);
        if (*end == L'\0') return static_cast<long>(value);
    }
    return S_OK;
}

// The config could not be used: "config <path>: <why>" in the call log, and the same
// line, after "mirelcore: ", for a debugger.
void SayConfigUnusable(const WideText& path, const char* why, DWORD error) {
    LogLine line("config ");
    line.Add(path.Data()).Add(": ").Add(why);
    if (error != ERROR_SUCCESS) line.Add(" (error ").Add(static_cast<std::int32_t>(error)).Add(")");
    WideText message;
    message.Append(L"mirelcore: ");
    AppendUtf8(message, line.Text().Data(), line.Text().Size());
    message.Append(L'\n');
    line.Write();
    if (!message.Failed()) OutputDebugStringW(message.Data());
}

InterfaceBehaviour ParseBehaviour(const JsonValue& config, const char* key) {
    InterfaceBehaviour behaviour;
    const JsonValue entry = config.Member(key);
    if (!entry.IsObject()) return behaviour;
    behaviour.factory = ParseFactoryMode(StringMember(entry, "factory"));
    behaviour.initializeResult = ParseInitializeResult(StringMember(entry, "initialize"));
    return behaviour;
}

OptionalText ParseText(const JsonValue& config, const char* key) {
    OptionalText result;
    const JsonValue entry = config.Member(key);
    if (!entry.Exists() || entry.IsNull()) return result;
    // A string is handed out as it stands; anything else as its compact JSON text.
    if (entry.IsString()) {
        entry.AppendString(result.text);
    } else {
        entry.AppendCompact(result.text);
    }
    result.present = !result.text.Failed();
    return result;
}

}  // namespace

ComponentConfig ComponentConfig::Load() {
    ComponentConfig result;
    const WideText path = ConfigPath();
    Bytes bytes;
    if (path.Failed()) return result;
    if (!ReadWholeFile(path.Data(), bytes)) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        SayConfigUnusable(path, missing ? "missing" : "cannot be read", error);
        return result;
    }
    const JsonValue config = JsonValue::Root(bytes.Data(), bytes.Size());
    if (!config.Exists()) {
        SayConfigUnusable(path, "no valid JSON", ERROR_SUCCESS);
        return result;
    }
    if (!config.IsObject()) {
        SayConfigUnusable(path, "no JSON object", ERROR_SUCCESS);
        return result;
    }
    result.account = ParseText(config, "account");
    result.sessionId = ParseText(config, "sessionId");
    result.userInfo = ParseBehaviour(config, "userInfo");
    result.server = ParseBehaviour(config, "server");
    return result;
}

}  // namespace mirelcore
