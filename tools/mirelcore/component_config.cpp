#include "tools/mirelcore/component_config.h"

#include "tools/mirelcore/call_log.h"
#include "tools/mirelcore/config_json.h"
#include "tools/mirelcore/win_text.h"

#include "trace/trace.h"

#include <windows.h>

#include <cwchar>
#include <cstdint>
#include <cstring>

namespace mirelcore {

namespace {

// How the component's lines are marked in the library's trace and for a debugger.
constexpr char Writer[] = "mirelcore.dll (development)";

WideText ConfigPath() {
    WideText path;
    if (EnvironmentValue(L"MIRELCORE_CONFIG", path)) return path;
    path = ThisModuleFolder();
    path.Append(L"mirelcore.json");
    return path;
}

// What the component says about its config, each line three ways: in its call log,
// in the library's trace (MIREL3TH_TRACE) after the trace's own head and `Writer`, and
// to a debugger (OutputDebugStringW) after `Writer`. Each line starts with
// "config <path>: ", since the library's calls fail or come out empty without saying
// why; it names members and types, never a value of the account record.
class ConfigReport {
public:
    explicit ConfigReport(const WideText& path) : path_(path) {}

    template <typename... Parts>
    void Say(const Parts&... parts) const {
        mirel::TraceLine message;
        message.Append("config ");
        message.Append(path_.Data());
        message.Append(": ");
        using mirel::Append;  // and this file's own, for MemberName
        (Append(message, parts), ...);
        const std::string_view line = message.Finish();
        Send(line.substr(0, line.size() - 1));  // without its line feed
    }

private:
    void Send(std::string_view line) const {
        LogLine(line).Write();
        const mirel::Trace trace(Writer, mirel::TraceWriter::Guest);
        trace.Line(line);
        WideText debugger;
        AppendUtf8(debugger, Writer, sizeof Writer - 1);
        debugger.Append(L": ");
        AppendUtf8(debugger, line.data(), line.size());
        debugger.Append(L'\n');
        if (!debugger.Failed()) OutputDebugStringW(debugger.Data());
    }

    const WideText& path_;
};

// A member's place in the config, "userInfo" or "userInfo.factory".
struct MemberName {
    const char* outer;  // null for a member of the root
    const char* name;
};

void Append(mirel::TraceLine& line, MemberName member) {
    if (member.outer != nullptr) {
        line.Append(member.outer);
        line.Append(".");
    }
    line.Append(member.name);
}

// Reads the members of one object of the config, saying what it cannot use.
class ConfigObject {
public:
    ConfigObject(const ConfigReport& report, const JsonValue& object, const char* name)
        : report_(report), object_(object), name_(name) {}

    // The member `key`, of type `kind` ("an object", "a string"), or none; null counts
    // as none. A member of another type is said to be taken as `instead` and reads as none.
    JsonValue Take(const char* key, const char* kind, const char* instead) const {
        const JsonValue value = object_.Member(key);
        if (!value.Exists() || value.IsNull()) return {};
        const char* found = value.Kind();
        if (std::strcmp(found, kind) == 0) return value;
        report_.Say(MemberName{name_, key}, " is ", found, ", not ", kind, ": ", instead);
        return {};
    }

    // Says which members are none of `known` (a null-ended list): a misspelt name, most
    // likely, which would otherwise be left alone without a word.
    void SayUnknownMembers(const char* const* known, const char* list) const {
        JsonMembers members(object_);
        WideText key;
        for (JsonValue value; members.Next(key, value);) {
            bool isKnown = false;
            for (const char* const* name = known; *name != nullptr && !isKnown; ++name) isKnown = key.EqualsAscii(*name);
            if (isKnown || key.Failed()) continue;
            // The object's name and a dot, if any, then the key.
            report_.Say(MemberName{name_, ""}, key.Data(), " is no member the component reads (", list, "): left alone");
        }
    }

    const ConfigReport& Report() const { return report_; }
    const char* Name() const { return name_; }

private:
    const ConfigReport& report_;
    JsonValue object_;
    const char* name_;
};

FactoryMode ReadFactoryMode(const ConfigObject& entry) {
    const JsonValue mode = entry.Take("factory", "a string", "taken as \"ok\"");
    if (!mode.Exists() || mode.IsText("ok")) return FactoryMode::Ok;
    if (mode.IsText("fail")) return FactoryMode::Fail;
    if (mode.IsText("null")) return FactoryMode::Null;
    if (mode.IsText("fail-with-pointer")) return FactoryMode::FailWithPointer;
    entry.Report().Say(MemberName{entry.Name(), "factory"},
                       " is none of \"ok\", \"fail\", \"null\", \"fail-with-pointer\": taken as \"ok\"");
    return FactoryMode::Ok;
}

// "fail" is E_FAIL, "0x" and up to eight hex digits the HRESULT they spell; "ok", or
// anything else, S_OK.
long ReadInitializeResult(const ConfigObject& entry) {
    const JsonValue result = entry.Take("initialize", "a string", "taken as \"ok\"");
    if (!result.Exists() || result.IsText("ok")) return S_OK;
    if (result.IsText("fail")) return static_cast<long>(E_FAIL);
    WideText name;
    result.AppendString(name);
    const wchar_t* text = name.Data();
    if (name.Size() > 2 && name.Size() <= 10 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        wchar_t* end = nullptr;
        const unsigned long value = std::wcstoul(text + 2, &end, 16);
        if (*end == L'\0' && text[2] != L'-' && text[2] != L'+' && text[2] != L' ') return static_cast<long>(value);
    }
    entry.Report().Say(MemberName{entry.Name(), "initialize"},
                       " is none of \"ok\", \"fail\" and \"0x\" with 1 to 8 hex digits: taken as \"ok\"");
    return S_OK;
}

StringEnd ReadStringEnd(const ConfigObject& entry) {
    const JsonValue end = entry.Take("strings", "a string", "taken as \"whole\"");
    if (!end.Exists() || end.IsText("whole")) return StringEnd::Whole;
    if (end.IsText("unterminated")) return StringEnd::Unterminated;
    entry.Report().Say(MemberName{entry.Name(), "strings"}, " is none of \"whole\", \"unterminated\": taken as \"whole\"");
    return StringEnd::Whole;
}

InterfaceBehaviour ReadBehaviour(const ConfigObject& config, const char* key) {
    InterfaceBehaviour behaviour;
    const JsonValue object = config.Take(key, "an object", "left out, the factory and Initialize succeed");
    if (!object.Exists()) return behaviour;
    const ConfigObject entry(config.Report(), object, key);
    static const char* const known[] = {"factory", "initialize", "strings", nullptr};
    entry.SayUnknownMembers(known, "factory, initialize, strings");
    behaviour.factory = ReadFactoryMode(entry);
    behaviour.initializeResult = ReadInitializeResult(entry);
    behaviour.strings = ReadStringEnd(entry);
    return behaviour;
}

// A string is handed out as it stands; any other value but null as its compact JSON
// text, so that a record of any shape can be tried.
OptionalText ReadText(const JsonValue& config, const char* key) {
    OptionalText result;
    const JsonValue entry = config.Member(key);
    if (!entry.Exists() || entry.IsNull()) return result;
    if (entry.IsString()) {
        entry.AppendString(result.text);
    } else {
        entry.AppendCompact(result.text);
    }
    result.present = !result.text.Failed();
    return result;
}

// The text of the file, or null after saying why there is none.
const char* ReadConfigText(const WideText& path, const ConfigReport& report, Bytes& bytes) {
    const DWORD error = ReadWholeFile(path.Data(), bytes);
    if (bytes.Failed()) {
        report.Say("out of memory reading it");
        return nullptr;
    }
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        report.Say("missing: ", mirel::SystemError{error});
        return nullptr;
    }
    if (error != ERROR_SUCCESS) {
        report.Say("cannot be read: ", mirel::SystemError{error});
        return nullptr;
    }
    const auto* units = reinterpret_cast<const unsigned char*>(bytes.Data());
    // The byte order mark that Notepad and others write before UTF-8 is taken as such;
    // UTF-16, as PowerShell's > writes it, is not read.
    if (bytes.Size() >= 3 && units[0] == 0xEF && units[1] == 0xBB && units[2] == 0xBF) return bytes.Data() + 3;
    if (bytes.Size() >= 2 && ((units[0] == 0xFF && units[1] == 0xFE) || (units[0] == 0xFE && units[1] == 0xFF))) {
        report.Say("not JSON: the file is UTF-16 (it starts with a UTF-16 byte order mark); save it as UTF-8");
        return nullptr;
    }
    return bytes.Data();
}

}  // namespace

ComponentConfig ComponentConfig::Load() {
    ComponentConfig result;
    const WideText path = ConfigPath();
    if (path.Failed()) return result;
    const ConfigReport report(path);
    Bytes bytes;
    const char* text = ReadConfigText(path, report, bytes);
    if (text == nullptr) return result;
    const std::size_t size = bytes.Size() - static_cast<std::size_t>(text - bytes.Data());
    if (size == 0) {
        report.Say("not JSON: the file is empty");
        return result;
    }
    JsonFailure failure;
    const JsonValue config = JsonValue::Root(text, size, failure);
    if (!config.Exists()) {
        report.Say("not JSON at line ", failure.line, ", column ", failure.column, ": ", failure.why);
        return result;
    }
    if (!config.IsObject()) {
        report.Say("not a JSON object but ", config.Kind());
        return result;
    }
    const ConfigObject root(report, config, nullptr);
    static const char* const known[] = {"account", "sessionId", "userInfo", "server", nullptr};
    root.SayUnknownMembers(known, "account, sessionId, userInfo, server");
    result.account = ReadText(config, "account");
    result.sessionId = ReadText(config, "sessionId");
    result.userInfo = ReadBehaviour(root, "userInfo");
    result.server = ReadBehaviour(root, "server");
    return result;
}

}  // namespace mirelcore
