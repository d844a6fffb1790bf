#include "tools/url-sink/registry_key.h"

#include <cstring>

namespace mirel::tools {

RegistryValue RegistryValue::Text(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return {REG_SZ, std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t))};
}

std::optional<std::wstring> RegistryValue::AsText() const {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(&text[0], data.data(), text.size() * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

RegistryKey::RegistryKey(HKEY root, const std::wstring& path, Access access) {
    const REGSAM rights = access == Access::ReadWrite ? KEY_READ | KEY_WRITE : KEY_READ;
    HKEY* opened = key_.Put();
    status_ = RegOpenKeyExW(root, path.c_str(), 0, rights, opened);
    if (status_ != ERROR_SUCCESS) *opened = nullptr;
}

RegistryKey RegistryKey::Create(HKEY root, const std::wstring& path) {
    RegistryKey key;
    HKEY* opened = key.key_.Put();
    key.status_ =
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, opened, nullptr);
    if (key.status_ != ERROR_SUCCESS) *opened = nullptr;
    return key;
}

std::optional<RegistryValue> RegistryKey::Value(const std::wstring& name) const {
    RegistryValue value;
    DWORD size = 0;
    // Asked again while the value grows between the two calls.
    for (;;) {
        if (RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        value.data.resize(size);
        const LSTATUS read =
            RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &value.type, value.data.data(), &size);
        if (read == ERROR_MORE_DATA) continue;
        if (read != ERROR_SUCCESS) return std::nullopt;
        value.data.resize(size);
        return value;
    }
}

std::optional<std::wstring> RegistryKey::Text(const std::wstring& name) const {
    const std::optional<RegistryValue> value = Value(name);
    return value ? value->AsText() : std::nullopt;
}

LSTATUS RegistryKey::Set(const std::wstring& name, const RegistryValue& value) {
    return RegSetValueExW(key_.Get(), name.c_str(), 0, value.type, value.data.data(),
                          static_cast<DWORD>(value.data.size()));
}

LSTATUS RegistryKey::Remove(const std::wstring& name) { return RegDeleteValueW(key_.Get(), name.c_str()); }

std::vector<std::wstring> RegistryKey::Subkeys() const {
    std::vector<std::wstring> names;
    wchar_t name[256];  // the longest name a key may have, and its NUL
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name / sizeof name[0];
        if (RegEnumKeyExW(key_.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            return names;
        }
        names.emplace_back(name, length);
    }
}

bool RegistryKey::Empty() const {
    DWORD subkeys = 0;
    DWORD values = 0;
    return RegQueryInfoKeyW(key_.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subkeys == 0 && values == 0;
}

LSTATUS DeleteKey(HKEY root, const std::wstring& path) { return RegDeleteKeyW(root, path.c_str()); }

LSTATUS DeleteTree(HKEY root, const std::wstring& path) { return RegDeleteTreeW(root, path.c_str()); }

}  // namespace mirel::tools
