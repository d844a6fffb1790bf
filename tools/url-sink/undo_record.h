// What --register changed under one root, kept beside the changes: one subkey of
// <root>\Software\mirel-url-sink per change, in the order made. --unregister undoes
// those changes and no others, from wherever the program runs by then.
#pragma once

#include "tools/url-sink/registry_key.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace mirel::tools {

struct RegistryChange {
    std::wstring group;                   // the key whose line tells of it: "Software\Classes\https"
    std::wstring key;                     // the key made or changed, below the root
    std::optional<std::wstring> value;    // the value set ("" the default); none: the key was made
    std::optional<RegistryValue> before;  // what the value held before; none: nothing
    RegistryValue ours;                   // what --register set it to
};

class UndoRecord {
public:
    explicit UndoRecord(HKEY root) : root_(root) {}

    // Writes the change down after the others, making the record with the first. Done
    // before the change itself, so that a --register that stops half-way leaves a record
    // of all it did.
    LSTATUS Add(const RegistryChange& change);

    // The changes in the order made. Empty with ERROR_FILE_NOT_FOUND in `status` when
    // there is no record; another code when it cannot be read.
    std::vector<RegistryChange> Read(LSTATUS& status) const;

    // Deletes the record, once every change in it is undone or left alone.
    LSTATUS Remove();

private:
    HKEY root_;
};

}  // namespace mirel::tools
