#include "tools/url-sink/registration.h"

#include "tools/url-sink/registry_key.h"
#include "tools/url-sink/undo_record.h"

#include <windows.h>

#include <optional>

namespace mirel::tools {
namespace {

struct Root {
    HKEY key;
    const wchar_t* name;
};

const Root User{HKEY_CURRENT_USER, L"HKCU"};
const Root Machine{HKEY_LOCAL_MACHINE, L"HKLM"};

constexpr wchar_t BrowserKey[] = L"Software\\Clients\\StartMenuInternet\\mirel-url-sink";
constexpr wchar_t CapabilitiesKey[] = L"Software\\Clients\\StartMenuInternet\\mirel-url-sink\\Capabilities";
constexpr wchar_t RegisteredApplicationsKey[] = L"Software\\RegisteredApplications";

// One value that --register gives a key.
struct Setting {
    std::wstring key;
    std::wstring name;  // "": the default value
    std::wstring text;
    bool onlyWhereMissing = false;  // a scheme's description: another program's stays
};

// The settings that one line tells of, under the key it names.
struct Group {
    std::wstring key;
    std::wstring what;  // after "registered", what the key is for
    std::vector<Setting> settings;
};

std::wstring CommandKey(const std::wstring& key) { return key + L"\\shell\\open\\command"; }

bool IsCommandKey(const std::wstring& key) {
    const std::wstring tail = L"\\shell\\open\\command";
    return key.size() > tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
}

Group SchemeGroup(const wchar_t* scheme, const std::wstring& command) {
    const std::wstring key = std::wstring(L"Software\\Classes\\") + scheme;
    return {key,
            L"",
            {{key, L"", std::wstring(L"URL:") + scheme, true},
             {key, L"URL Protocol", L"", true},
             {CommandKey(key), L"", command}}};
}

std::vector<Group> UserGroups(const std::wstring& command) {
    const std::wstring progId = std::wstring(L"Software\\Classes\\") + SinkProgId;
    std::vector<Group> groups = {
        {progId,
         L" (the sink's ProgId, for the user's choice to name)",
         {{progId, L"", std::wstring(SinkName) + L" address"},
          {progId, L"URL Protocol", L""},
          {CommandKey(progId), L"", command}}},
        {BrowserKey,
         L" (a browser for http and https, to choose in Settings, Default apps)",
         {{BrowserKey, L"", SinkName},
          {CapabilitiesKey, L"ApplicationName", SinkName},
          {CapabilitiesKey, L"ApplicationDescription", L"Stand-in browser that records each address opened"},
          {std::wstring(CapabilitiesKey) + L"\\URLAssociations", L"http", SinkProgId},
          {std::wstring(CapabilitiesKey) + L"\\URLAssociations", L"https", SinkProgId}}},
        {RegisteredApplicationsKey,
         L" (mirel-url-sink, which lists the browser there)",
         {{RegisteredApplicationsKey, L"mirel-url-sink", CapabilitiesKey}}},
    };
    for (const wchar_t* scheme : UrlSchemes) groups.push_back(SchemeGroup(scheme, command));
    return groups;
}

std::wstring Label(const Root& root, const std::wstring& key) { return std::wstring(root.name) + L"\\" + key; }

// " (error 5, needs an administrator)": the code as the lines give it; only the machine's
// keys are an administrator's.
std::wstring StatusText(const Root& root, LSTATUS status) {
    std::wstring text = L" (error " + std::to_wstring(status);
    if (status == ERROR_ACCESS_DENIED && root.key == HKEY_LOCAL_MACHINE) text += L", needs an administrator";
    return text + L")";
}

// Gives the groups their settings under one root, writing each change down before it
// is made.
class Registrar {
public:
    explicit Registrar(const Root& root) : root_(root), record_(root.key) {}

    // One line for the group; `done` false when something failed.
    std::wstring Apply(const Group& group, bool& done) {
        const std::wstring label = Label(root_, group.key);
        bool changed = false;
        std::optional<std::wstring> replaced;
        for (const Setting& setting : group.settings) {
            LSTATUS status = MakeKey(group.key, setting.key, changed);
            if (status != ERROR_SUCCESS) return Failed(label, L"cannot write", status, done);
            RegistryKey key(root_.key, setting.key);
            if (!key.Opened()) return Failed(label, L"cannot write", key.Status(), done);
            const std::optional<RegistryValue> current = key.Value(setting.name);
            const RegistryValue ours = RegistryValue::Text(setting.text);
            if (current && (setting.onlyWhereMissing || *current == ours)) continue;
            status = record_.Add({group.key, setting.key, setting.name, current, ours});
            if (status != ERROR_SUCCESS) return Failed(label, L"cannot keep the record of what it changes", status, done);
            status = key.Set(setting.name, ours);
            if (status != ERROR_SUCCESS) return Failed(label, L"cannot write", status, done);
            changed = true;
            if (current && IsCommandKey(setting.key)) replaced = current->AsText();
        }
        if (!changed) return label + L": registered already";
        std::wstring line = label + L": registered" + group.what;
        if (replaced && !replaced->empty()) line += L", in place of " + *replaced + L" (--unregister puts it back)";
        return line;
    }

private:
    std::wstring Failed(const std::wstring& label, const wchar_t* what, LSTATUS status, bool& done) const {
        done = false;
        return label + L": " + what + StatusText(root_, status);
    }

    // Makes the keys on the way to `path` that are missing, one level at a time, so that
    // each one made is written down.
    LSTATUS MakeKey(const std::wstring& group, const std::wstring& path, bool& changed) {
        for (size_t end = path.find(L'\\');; end = path.find(L'\\', end + 1)) {
            const std::wstring key = path.substr(0, end);
            const RegistryKey existing(root_.key, key, RegistryKey::Access::Read);
            if (!existing.Opened()) {
                if (existing.Status() != ERROR_FILE_NOT_FOUND) return existing.Status();
                const LSTATUS kept = record_.Add({group, key, std::nullopt, std::nullopt, {}});
                if (kept != ERROR_SUCCESS) return kept;
                const RegistryKey made = RegistryKey::Create(root_.key, key);
                if (!made.Opened()) return made.Status();
                changed = true;
            }
            if (end == std::wstring::npos) return ERROR_SUCCESS;
        }
    }

    const Root& root_;
    UndoRecord record_;
};

// What undoing one group's changes came to.
struct Undone {
    std::wstring group;
    std::optional<std::wstring> putBack;  // the open command it held before
    std::vector<std::wstring> leftAlone;
    LSTATUS failed = ERROR_SUCCESS;
};

std::wstring ValueLabel(const RegistryChange& change) {
    return change.key + (change.value->empty() ? std::wstring(L" (default)") : L" " + *change.value);
}

// True when `key` holds a value left in place or lies around a key left in place.
bool HoldsKeptKey(const std::wstring& key, const std::vector<std::wstring>& kept) {
    const std::wstring inside = key + L"\\";
    for (const std::wstring& path : kept) {
        if (path == key || path.compare(0, inside.size(), inside) == 0) return true;
    }
    return false;
}

// Undoes one change, newest first, where what it made is as it made it. `kept` gathers
// the keys left in place, so that a key left because of what lies inside it goes unsaid.
void Undo(HKEY root, const RegistryChange& change, Undone& undone, std::vector<std::wstring>& kept) {
    if (change.value) {
        RegistryKey key(root, change.key);
        if (!key.Opened()) {
            if (key.Status() != ERROR_FILE_NOT_FOUND) undone.failed = key.Status();
            return;  // gone with its values: nothing is left to undo
        }
        const std::optional<RegistryValue> current = key.Value(*change.value);
        if (!current || current == change.before) return;  // undone already
        if (*current != change.ours) {
            undone.leftAlone.push_back(ValueLabel(change) + L" was changed since");
            kept.push_back(change.key);
            return;
        }
        const LSTATUS status = change.before ? key.Set(*change.value, *change.before) : key.Remove(*change.value);
        if (status != ERROR_SUCCESS) undone.failed = status;
        if (status == ERROR_SUCCESS && change.before && IsCommandKey(change.key)) undone.putBack = change.before->AsText();
        return;
    }
    {
        const RegistryKey key(root, change.key, RegistryKey::Access::Read);
        if (!key.Opened()) return;  // gone already
        if (!key.Empty()) {
            if (!HoldsKeptKey(change.key, kept)) {
                undone.leftAlone.push_back(change.key + L" holds what --register did not put there");
            }
            kept.push_back(change.key);
            return;
        }
    }
    const LSTATUS status = DeleteKey(root, change.key);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) undone.failed = status;
}

std::wstring UndoneLine(const Root& root, const Undone& undone) {
    const std::wstring label = Label(root, undone.group);
    if (undone.failed != ERROR_SUCCESS) return label + L": cannot change" + StatusText(root, undone.failed);
    std::wstring line = label + (undone.putBack ? L": put back " + *undone.putBack : std::wstring(L": unregistered"));
    for (size_t i = 0; i < undone.leftAlone.size(); ++i) {
        line += (i == 0 ? L"; left alone: " : L"; ") + undone.leftAlone[i];
    }
    return line;
}

void UnregisterUnder(const Root& root, HandlerChange& change) {
    UndoRecord record(root.key);
    LSTATUS status = ERROR_SUCCESS;
    const std::vector<RegistryChange> changes = record.Read(status);
    if (status == ERROR_FILE_NOT_FOUND) {
        change.lines.push_back(std::wstring(root.name) + L": nothing to undo: no change of --register is recorded here");
        return;
    }
    if (status != ERROR_SUCCESS) {
        change.lines.push_back(std::wstring(root.name) + L": cannot read what --register changed" + StatusText(root, status));
        change.done = false;
        return;
    }
    std::vector<Undone> groups;
    for (const RegistryChange& made : changes) {
        bool known = false;
        for (const Undone& group : groups) known = known || group.group == made.group;
        if (!known) groups.push_back(Undone{made.group, std::nullopt, {}, ERROR_SUCCESS});
    }
    std::vector<std::wstring> kept;
    for (auto made = changes.rbegin(); made != changes.rend(); ++made) {
        for (Undone& group : groups) {
            if (group.group == made->group) Undo(root.key, *made, group, kept);
        }
    }
    bool failed = false;
    for (const Undone& group : groups) {
        change.lines.push_back(UndoneLine(root, group));
        failed = failed || group.failed != ERROR_SUCCESS;
    }
    // Kept when something failed, so that another run, with the rights it lacked, can
    // finish the undoing.
    if (failed) {
        change.done = false;
        return;
    }
    status = record.Remove();
    if (status != ERROR_SUCCESS) {
        change.lines.push_back(std::wstring(root.name) + L": cannot delete the record of what --register changed" +
                               StatusText(root, status));
        change.done = false;
    }
}

}  // namespace

HandlerChange RegisterUrlHandler(const std::wstring& command, bool machine) {
    HandlerChange change;
    Registrar user(User);
    for (const Group& group : UserGroups(command)) change.lines.push_back(user.Apply(group, change.done));
    if (!machine) return change;
    Registrar all(Machine);
    for (const wchar_t* scheme : UrlSchemes) change.lines.push_back(all.Apply(SchemeGroup(scheme, command), change.done));
    return change;
}

HandlerChange UnregisterUrlHandler() {
    HandlerChange change;
    UnregisterUnder(User, change);
    UnregisterUnder(Machine, change);
    return change;
}

}  // namespace mirel::tools
