// The export and import tables of a loaded image, read from its own headers, and the
// slots of its import address table.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

namespace mirel::test {

inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The export and import tables of a loaded image, read from its own headers.
class Image {
public:
    explicit Image(HMODULE module) : base_(reinterpret_cast<const BYTE*>(module)) {}

    std::set<std::string> ExportNames() const {
        std::set<std::string> names;
        const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(Directory(IMAGE_DIRECTORY_ENTRY_EXPORT));
        if (exports == nullptr) return names;
        const auto* nameTable = At<DWORD>(exports->AddressOfNames);
        for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.insert(At<char>(nameTable[i]));
        return names;
    }

    DWORD ExportedFunctionCount() const {
        const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(Directory(IMAGE_DIRECTORY_ENTRY_EXPORT));
        return exports != nullptr ? exports->NumberOfFunctions : 0;
    }

    // Imported DLL names in lower case, each with the names of the functions taken from it.
    std::map<std::string, std::set<std::string>> Imports() const {
        std::map<std::string, std::set<std::string>> imports;
        ForEachImport([&](const std::string& dll, const char* function, void**) {
            std::set<std::string>& functions = imports[dll];
            if (function != nullptr) functions.insert(function);
        });
        return imports;
    }

    // The import address table slot through which the image calls `function` of `dll`
    // (a lower-case name); null when it imports no such function.
    void** ImportSlot(const std::string& dll, const std::string& function) const {
        void** found = nullptr;
        ForEachImport([&](const std::string& name, const char* imported, void** slot) {
            if (name == dll && imported != nullptr && function == imported) found = slot;
        });
        return found;
    }

private:
    // Calls visit(dll in lower case, function name or null, slot) for every imported
    // function, and once with a null function for a DLL that gives none by name.
    template <typename Visit>
    void ForEachImport(Visit visit) const {
        for (const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(Directory(IMAGE_DIRECTORY_ENTRY_IMPORT));
             entry != nullptr && entry->Name != 0; ++entry) {
            const std::string dll = Lower(At<char>(entry->Name));
            visit(dll, nullptr, nullptr);
            const DWORD lookup = entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk;
            auto* slot = const_cast<IMAGE_THUNK_DATA32*>(At<IMAGE_THUNK_DATA32>(entry->FirstThunk));
            for (const auto* thunk = At<IMAGE_THUNK_DATA32>(lookup); thunk->u1.AddressOfData != 0; ++thunk, ++slot) {
                if (IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal)) continue;
                const auto* name = At<IMAGE_IMPORT_BY_NAME>(thunk->u1.AddressOfData);
                visit(dll, reinterpret_cast<const char*>(name->Name), reinterpret_cast<void**>(slot));
            }
        }
    }

    DWORD Directory(int index) const {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base_);
        const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base_ + dos->e_lfanew);
        return headers->OptionalHeader.DataDirectory[index].VirtualAddress;
    }

    template <typename T>
    const T* At(DWORD address) const {
        return address != 0 ? reinterpret_cast<const T*>(base_ + address) : nullptr;
    }

    const BYTE* base_;
};

}  // namespace mirel::test
