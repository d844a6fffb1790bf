#include "component_config.h"

#include "config_json.h"
#include "win_text.h"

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

InterfaceBehaviour ParseBehaviour(const JsonValue& config, const char* key) {
    InterfaceBehaviour behaviour;
    const JsonValue entry = config.Member(key);
    if (!entry.IsObject()) return behaviour;
    behaviour.factory = ParseFactoryMode(StringMember(entry, "factory"));
    behaviour.initializeFails = StringMember(entry, "initialize").Equals(L"fail");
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
    if (path.Failed() || !ReadWholeFile(path.Data(), bytes)) return result;
    const JsonValue config = JsonValue::Root(bytes.Data(), bytes.Size());
    if (!config.IsObject()) return result;
    result.account = ParseText(config, "account");
    result.sessionId = ParseText(config, "sessionId");
    result.userInfo = ParseBehaviour(config, "userInfo");
    result.server = ParseBehaviour(config, "server");
    return result;
}

}  // namespace mirelcore
