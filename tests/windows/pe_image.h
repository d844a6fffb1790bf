// The export and import tables of a loaded image, read from its own headers, the slots
// of its import address table and its hardening flags; and image files laid out to be
// read the same way.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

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

    WORD DllCharacteristics() const { return Headers()->OptionalHeader.DllCharacteristics; }

    // The number of SEH handlers in the load configuration's SafeSEH table; 0 without one.
    DWORD SafeSehHandlerCount() const {
        const auto* config = At<IMAGE_LOAD_CONFIG_DIRECTORY32>(Directory(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG));
        if (config == nullptr || config->Size < offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SEHandlerCount) + sizeof(DWORD)) {
            return 0;
        }
        return config->SEHandlerTable != 0 ? config->SEHandlerCount : 0;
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

    const IMAGE_NT_HEADERS32* Headers() const {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base_);
        return reinterpret_cast<const IMAGE_NT_HEADERS32*>(base_ + dos->e_lfanew);
    }

    DWORD Directory(int index) const { return Headers()->OptionalHeader.DataDirectory[index].VirtualAddress; }

    template <typename T>
    const T* At(DWORD address) const {
        return address != 0 ? reinterpret_cast<const T*>(base_ + address) : nullptr;
    }

    const BYTE* base_;
};

// An image file laid out in memory as the loader maps it (headers, then each section at
// its address), without running or relocating anything, so that Image reads programs
// and DLLs that are not loaded.
class MappedImageFile {
public:
    explicit MappedImageFile(const std::wstring& path) {
        std::ifstream in(path.c_str(), std::ios::binary);
        const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!Lay(file)) memory_.clear();
    }

    bool IsValid() const { return !memory_.empty(); }
    Image Read() const { return Image(reinterpret_cast<HMODULE>(const_cast<char*>(memory_.data()))); }

private:
    bool Lay(const std::vector<char>& file) {
        if (file.size() < sizeof(IMAGE_DOS_HEADER)) return false;
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(file.data());
        if (dos->e_magic != IMAGE_DOS_SIGNATURE || file.size() < dos->e_lfanew + sizeof(IMAGE_NT_HEADERS32)) return false;
        const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS32*>(file.data() + dos->e_lfanew);
        if (headers->Signature != IMAGE_NT_SIGNATURE) return false;
        memory_.assign(headers->OptionalHeader.SizeOfImage, 0);
        std::copy_n(file.begin(), std::min<size_t>({headers->OptionalHeader.SizeOfHeaders, file.size(), memory_.size()}),
                    memory_.begin());
        const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
        for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
            if (section->VirtualAddress > memory_.size()) return false;
            const size_t size = std::min<size_t>(section->SizeOfRawData, memory_.size() - section->VirtualAddress);
            if (section->PointerToRawData + size > file.size()) return false;
            std::copy_n(file.begin() + section->PointerToRawData, size, memory_.begin() + section->VirtualAddress);
        }
        return true;
    }

    std::vector<char> memory_;
};

}  // namespace mirel::test
