// Owners of one membership component interface for the length of one call.
#pragma once

#include <windows.h>

#include <string>
#include <type_traits>

#include "config/module_config.h"
#include "membership/mirel_interfaces.h"
#include "membership/own_folder.h"

namespace mirel {

// Loads the component file T::FileName from this library's folder (or, failing that,
// wherever the system's search finds it), obtains the interface I with the id
// T::InterfaceId from its factory and initialises it with the ids of ModuleConfig.
// The constructor loads; users test `iface` before every call. The destructor lets go
// of everything. A failed load keeps nothing and reports nothing but a null `iface`.
template <typename T, typename I>
class MirelInterface {
public:
    HMODULE module = nullptr;  // null when nothing is loaded
    I* iface = nullptr;        // set only while loaded and initialised

    MirelInterface() { Load(); }
    virtual ~MirelInterface() { Unload(); }

    MirelInterface(const MirelInterface&) = delete;
    MirelInterface& operator=(const MirelInterface&) = delete;

    // True when loaded and initialised now or before; false after a failure.
    bool Load() {
        if (module != nullptr) return true;

        // Everything that can throw comes before the first acquisition, so a throwing
        // constructor leaves nothing behind.
        const std::wstring folder = OwnFolder();
        const std::wstring besideUs = folder + T::FileName;

        // The component expects the current directory to be its own folder. It is
        // changed for the whole process and never restored; hosts rely on that.
        SetCurrentDirectoryW(folder.c_str());
        module = LoadLibraryW(besideUs.c_str());
        if (module == nullptr) module = LoadLibraryW(T::FileName);
        if (module == nullptr) return Fail();

        const auto factory = reinterpret_cast<MirelGetClassObjectFn>(
            reinterpret_cast<void*>(GetProcAddress(module, MirelGetClassObjectName)));
        if (factory == nullptr) return Fail();

        // A factory may write a pointer and still fail: that pointer is ours to release.
        void* object = nullptr;
        const HRESULT created = factory(&T::InterfaceId, &object);
        iface = static_cast<I*>(object);
        if (FAILED(created) || iface == nullptr) return Fail();

        if (FAILED(iface->Initialize(ModuleConfig.firstId, ModuleConfig.secondId))) return Fail();
        return true;
    }

private:
    bool Fail() {
        Unload();
        return false;
    }

    // The one place of the release order: Uninitialize, Release, then the file.
    void Unload() {
        if (iface != nullptr) {
            iface->Uninitialize();
            iface->Release();
            iface = nullptr;
        }
        if (module != nullptr) {
            FreeLibrary(module);
            module = nullptr;
        }
    }
};

class MirelUserInfo : public MirelInterface<MirelUserInfo, IMirelUserInfo> {
public:
    static constexpr const wchar_t* FileName = L"mirelcore.dll";
    static constexpr const GUID& InterfaceId = IID_IMirelUserInfo;
};

class MirelServer : public MirelInterface<MirelServer, IMirelServer> {
public:
    static constexpr const wchar_t* FileName = L"mirelcore.dll";
    static constexpr const GUID& InterfaceId = IID_IMirelServer;
};

// Each owner holds one reference and one load of the file: a copy would release twice.
static_assert(!std::is_copy_constructible_v<MirelUserInfo> && !std::is_move_constructible_v<MirelUserInfo>);
static_assert(!std::is_copy_assignable_v<MirelServer> && !std::is_move_assignable_v<MirelServer>);

}  // namespace mirel
