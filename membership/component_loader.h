// Owners of one membership component interface for the length of one call.
#pragma once

#include <windows.h>

#include <string>
#include <type_traits>

#include "config/module_config.h"
#include "membership/interface_slots.h"
#include "platform/module_path.h"
#include "platform/unique_any.h"
#include "platform/wide_string.h"
#include "trace/trace.h"

namespace mirel {

// Loads mirelcore.dll from this library's folder (or, failing that, wherever the
// system's search finds it), obtains the interface I (I::Id, named I::Name in the trace)
// from its factory and initialises it with the ids of ModuleConfig.
// The constructor loads; users test `iface` before every call. The destructor lets go
// of everything. A failed load keeps nothing and leaves a null `iface`; the call's
// trace says what was tried and what came of it.
template <typename I>
class MirelInterface {
public:
    UniqueModule module;  // invalid when nothing is loaded
    I* iface = nullptr;   // set only while loaded and initialised

    explicit MirelInterface(const Trace& trace) { Load(trace); }
    ~MirelInterface() { Unload(); }

    MirelInterface(const MirelInterface&) = delete;
    MirelInterface& operator=(const MirelInterface&) = delete;

private:
    static constexpr const wchar_t* FileName = L"mirelcore.dll";

    // Leaves everything released after a failure.
    void Load(const Trace& trace) {
        // Everything that can throw comes before the first acquisition, so a throwing
        // constructor leaves nothing behind.
        // The folder of this library's file, never of a cut path (that would name another
        // folder); empty when it cannot be had.
        const std::wstring folder = ModuleFolder(ThisModule());
        const std::wstring besideUs = folder + FileName;

        // The component expects the current directory to be its own folder. It is
        // changed for the whole process and never restored; hosts rely on that.
        if (!SetCurrentDirectoryW(folder.c_str())) {
            trace.Line(I::Name, ": cannot make \"", folder, "\" the current directory: ",
                       SystemError{GetLastError(), folder});
        }
        module.Reset(LoadFile(trace, besideUs.c_str()));
        if (!module.IsValid()) {
            trace.Line(I::Name, ": falling back to the bare name, in the system's search order");
            module.Reset(LoadFile(trace, FileName));
        }
        if (!module.IsValid()) return Unload();

        const auto factory = ProcAddress<MirelGetClassObjectFn>(module.Get(), MirelGetClassObjectName);
        if (factory == nullptr) {
            trace.Line(I::Name, ": the component has no ", MirelGetClassObjectName, ": ",
                       SystemError{GetLastError()});
            return Unload();
        }

        // A factory may write a pointer and still fail: that pointer is ours to release.
        void* object = nullptr;
        const HRESULT created = factory(&I::Id, &object);
        iface = static_cast<I*>(object);
        trace.Line(I::Name, ": ", MirelGetClassObjectName, " returned ", Hresult{created},
                   iface == nullptr ? ", no interface" : "");
        if (FAILED(created) || iface == nullptr) return Unload();

        const std::int32_t firstId = ModuleConfig.firstId;
        const std::int32_t secondId = ModuleConfig.secondId;
        const HRESULT initialized = iface->Initialize(firstId, secondId);
        trace.Line(I::Name, ": Initialize(", firstId, ", ", secondId, ") returned ", Hresult{initialized});
        if (FAILED(initialized)) Unload();
    }

    static HMODULE LoadFile(const Trace& trace, const wchar_t* path) {
        const HMODULE loaded = LoadLibraryW(path);
        if (loaded == nullptr) {
            const DWORD error = GetLastError();
            trace.Line(I::Name, ": cannot load ", path, ": ", SystemError{error, path}, RefusedImage{error, path});
        } else {
            trace.Line(I::Name, ": loaded ", ModulePath{loaded});
        }
        return loaded;
    }

    // The one place of the release order: Uninitialize, Release, then the file.
    void Unload() {
        if (iface != nullptr) {
            iface->Uninitialize();
            iface->Release();
            iface = nullptr;
        }
        module.Reset();
    }
};

using MirelUserInfo = MirelInterface<IMirelUserInfo>;
using MirelServer = MirelInterface<IMirelServer>;

// Each owner holds one reference and one load of the file: a copy would release twice.
static_assert(!std::is_copy_constructible_v<MirelUserInfo> && !std::is_move_constructible_v<MirelUserInfo>);
static_assert(!std::is_copy_assignable_v<MirelServer> && !std::is_move_assignable_v<MirelServer>);

}  // namespace mirel
