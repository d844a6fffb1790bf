// The registry as the sink's registration reads and writes it: values with their types,
// keys opened, created and deleted.
#pragma once

#include "platform/unique_any.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace mirel::tools {

// A value as the registry holds it: its type and its bytes, so that one copied away and
// written back is the one that was there.
struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;

    static RegistryValue Text(const std::wstring& text);
    // The text of a REG_SZ or REG_EXPAND_SZ, without its closing NULs; none for other types.
    std::optional<std::wstring> AsText() const;

    bool operator==(const RegistryValue& other) const { return type == other.type && data == other.data; }
    bool operator!=(const RegistryValue& other) const { return !(*this == other); }
};

// One open key. A value name "" is the key's default value.
class RegistryKey {
public:
    // Opens `path` below `root`, for reading and writing or for reading alone.
    enum class Access { ReadWrite, Read };
    RegistryKey(HKEY root, const std::wstring& path, Access access = Access::ReadWrite);
    // Opens `path`, creating it and the keys on the way to it where they are missing.
    static RegistryKey Create(HKEY root, const std::wstring& path);

    bool Opened() const { return key_.IsValid(); }
    // Why the key is not open (ERROR_FILE_NOT_FOUND: there is none).
    LSTATUS Status() const { return status_; }
    HKEY Get() const { return key_.Get(); }

    std::optional<RegistryValue> Value(const std::wstring& name) const;
    std::optional<std::wstring> Text(const std::wstring& name) const;
    LSTATUS Set(const std::wstring& name, const RegistryValue& value);
    LSTATUS Remove(const std::wstring& name);
    // The names of its subkeys, in the registry's order.
    std::vector<std::wstring> Subkeys() const;
    // True when it holds no value and no subkey.
    bool Empty() const;

private:
    RegistryKey() = default;

    UniqueRegistryKey key_;
    LSTATUS status_ = ERROR_INVALID_HANDLE;
};

// Deletes the key at `path`, which must hold no subkey.
LSTATUS DeleteKey(HKEY root, const std::wstring& path);
// Deletes the key at `path` with everything in it.
LSTATUS DeleteTree(HKEY root, const std::wstring& path);

}  // namespace mirel::tools
