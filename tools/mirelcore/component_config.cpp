#include "component_config.h"

#include "utf8.h"
#include "win_environment.h"

#include <windows.h>

#include <nlohmann/json.hpp>

#include <vector>

namespace mirelcore {

namespace {

// ordered_json keeps the members of an "account" object in the order they were written,
// so a test can hand the library a record with its members in any order.
using Json = nlohmann::ordered_json;

std::wstring ConfigPath() {
    return mirel::tools::EnvironmentValue(L"MIRELCORE_CONFIG").value_or(mirel::tools::ThisModuleFolder() + L"mirelcore.json");
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

FactoryMode ParseFactoryMode(const std::string& name) {
    if (name == "fail") return FactoryMode::Fail;
    if (name == "null") return FactoryMode::Null;
    if (name == "fail-with-pointer") return FactoryMode::FailWithPointer;
    return FactoryMode::Ok;
}

std::string TextOr(const Json& object, const char* key, const char* fallback) {
    const auto entry = object.find(key);
    return entry != object.end() && entry->is_string() ? entry->get<std::string>() : fallback;
}

InterfaceBehaviour ParseBehaviour(const Json& config, const char* key) {
    InterfaceBehaviour behaviour;
    const auto entry = config.find(key);
    if (entry == config.end() || !entry->is_object()) return behaviour;
    behaviour.factory = ParseFactoryMode(TextOr(*entry, "factory", "ok"));
    behaviour.initializeFails = TextOr(*entry, "initialize", "ok") == "fail";
    return behaviour;
}

std::optional<std::wstring> ParseText(const Json& config, const char* key) {
    const auto entry = config.find(key);
    if (entry == config.end() || entry->is_null()) return std::nullopt;
    // A string is handed out as it stands; anything else as its compact JSON text.
    return mirel::tools::FromUtf8(entry->is_string() ? entry->get<std::string>() : entry->dump());
}

}  // namespace

ComponentConfig ComponentConfig::Load() {
    ComponentConfig result;
    const std::optional<std::string> bytes = ReadFileBytes(ConfigPath());
    if (!bytes) return result;
    const Json config = Json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
    if (!config.is_object()) return result;
    result.account = ParseText(config, "account");
    result.sessionId = ParseText(config, "sessionId");
    result.userInfo = ParseBehaviour(config, "userInfo");
    result.server = ParseBehaviour(config, "server");
    return result;
}

}  // namespace mirelcore
