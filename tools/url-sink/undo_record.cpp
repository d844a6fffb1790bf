#include "tools/url-sink/undo_record.h"

#include <cstdio>

namespace mirel::tools {
namespace {

constexpr wchar_t RecordPath[] = L"Software\\mirel-url-sink";

// "0007": numbered so that the registry's order of subkeys is the order of the changes.
std::wstring EntryName(size_t number) {
    wchar_t name[16];
    std::swprintf(name, sizeof name / sizeof name[0], L"%04u", static_cast<unsigned>(number));
    return name;
}

}  // namespace

LSTATUS UndoRecord::Add(const RegistryChange& change) {
    RegistryKey record = RegistryKey::Create(root_, RecordPath);
    if (!record.Opened()) return record.Status();
    RegistryKey entry = RegistryKey::Create(record.Get(), EntryName(record.Subkeys().size() + 1));
    if (!entry.Opened()) return entry.Status();
    LSTATUS status = entry.Set(L"Group", RegistryValue::Text(change.group));
    if (status == ERROR_SUCCESS) status = entry.Set(L"Key", RegistryValue::Text(change.key));
    if (change.value) {
        if (status == ERROR_SUCCESS) status = entry.Set(L"Value", RegistryValue::Text(*change.value));
        if (status == ERROR_SUCCESS) status = entry.Set(L"Ours", change.ours);
        if (status == ERROR_SUCCESS && change.before) status = entry.Set(L"Before", *change.before);
    }
    return status;
}

std::vector<RegistryChange> UndoRecord::Read(LSTATUS& status) const {
    std::vector<RegistryChange> changes;
    const RegistryKey record(root_, RecordPath, RegistryKey::Access::Read);
    status = record.Status();
    if (!record.Opened()) return changes;
    for (const std::wstring& name : record.Subkeys()) {
        const RegistryKey entry(record.Get(), name, RegistryKey::Access::Read);
        RegistryChange change;
        const std::optional<std::wstring> group = entry.Text(L"Group");
        const std::optional<std::wstring> key = entry.Text(L"Key");
        // An entry that is not whole names nothing that could be undone safely.
        if (!group || !key) continue;
        change.group = *group;
        change.key = *key;
        change.value = entry.Text(L"Value");
        if (change.value) {
            const std::optional<RegistryValue> ours = entry.Value(L"Ours");
            if (!ours) continue;
            change.ours = *ours;
            change.before = entry.Value(L"Before");
        }
        changes.push_back(std::move(change));
    }
    return changes;
}

LSTATUS UndoRecord::Remove() { return DeleteTree(root_, RecordPath); }

}  // namespace mirel::tools
