// The development component: IMirelUserInfo and IMirelServer behind MirelGetClassObject,
// with every call written to the call log.
//
// Built without C++ exceptions and linked without the C++ library (see text_buffer.h):
// objects live in memory from the C runtime's malloc, built and destroyed in place.
#include "tools/mirelcore/call_log.h"
#include "tools/mirelcore/component_config.h"

#include "membership/interface_slots.h"

#include <windows.h>
#include <oleauto.h>

#include <cstring>
#include <new>
#include <utility>

namespace mirelcore {

namespace {

// What follows the text of an unterminated string, up to a NUL further on: a caller
// that reads past the length prefix finds it in what it made of the text.
constexpr wchar_t BeyondTheLength[] = L"Xbeyond-the-length\\\x01B6";

BSTR AllocateText(const WideText& text, StringEnd end) {
    const auto size = static_cast<UINT>(text.Size());
    if (end == StringEnd::Whole) return SysAllocStringLen(text.Data(), size);
    constexpr UINT beyond = sizeof BeyondTheLength / sizeof(wchar_t) - 1;
    BSTR string = SysAllocStringLen(nullptr, size + beyond);
    if (string == nullptr) return nullptr;
    std::memcpy(string, text.Data(), size * sizeof(wchar_t));
    std::memcpy(string + size, BeyondTheLength, beyond * sizeof(wchar_t));
    // The prefix in front of the units is their length in bytes: now the text's alone.
    reinterpret_cast<UINT*>(string)[-1] = size * sizeof(wchar_t);
    return string;
}

// Reference counting, logging and the slots both interfaces share. `Derived` is the final
// class (reached without virtual calls, so the vtable holds the interface's slots and
// nothing after them); `Interface` is the interface it implements.
template <typename Derived, typename Interface>
class ComponentBase : public Interface {
public:
    explicit ComponentBase(ComponentConfig config) : config_(std::move(config)) {}
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    HRESULT __stdcall QueryInterface(const GUID& iid, void** object) override {
        Log("QueryInterface").Write();
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (!IsEqualGUID(iid, Interface::Id) && !IsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
        AddRefQuietly();
        *object = static_cast<Interface*>(this);
        return S_OK;
    }

    ULONG __stdcall AddRef() override {
        Log("AddRef").Write();
        return AddRefQuietly();
    }

    ULONG __stdcall Release() override {
        Log("Release").Write();
        const ULONG count = static_cast<ULONG>(InterlockedDecrement(&references_));
        if (count == 0) {
            Derived* self = static_cast<Derived*>(this);
            self->~Derived();
            std::free(self);
        }
        return count;
    }

    HRESULT __stdcall Initialize(std::int32_t firstId, std::int32_t secondId) override {
        Log("Initialize").Add(" ").Add(firstId).Add(" ").Add(secondId).Write();
        return static_cast<HRESULT>(Derived::BehaviourOf(config_).initializeResult);
    }

    HRESULT __stdcall Uninitialize() override {
        Log("Uninitialize").Write();
        return S_OK;
    }

    HRESULT __stdcall Reserved5() override { return Unused("Reserved5"); }

protected:
    ~ComponentBase() = default;

    // "<operation> <interface name>", to which the caller may add arguments.
    LogLine Log(const char* operation) const { return LogLine(operation, " ", Interface::Name); }

    HRESULT Unused(const char* slot) const {
        Log(slot).Write();
        return E_NOTIMPL;
    }

    const ComponentConfig& Config() const { return config_; }

private:
    ULONG AddRefQuietly() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

    ComponentConfig config_;
    LONG references_ = 1;
};

class UserInfoComponent final : public ComponentBase<UserInfoComponent, mirel::IMirelUserInfo> {
public:
    using ComponentBase::ComponentBase;

    HRESULT __stdcall GetAccountRecord(BSTR* record) override {
        LogEvent("GetAccountRecord");
        if (record == nullptr) return E_POINTER;
        if (!Config().account.present) return S_FALSE;
        *record = AllocateText(Config().account.text, BehaviourOf(Config()).strings);
        return S_OK;
    }

    static const InterfaceBehaviour& BehaviourOf(const ComponentConfig& config) { return config.userInfo; }
};

class ServerComponent final : public ComponentBase<ServerComponent, mirel::IMirelServer> {
public:
    using ComponentBase::ComponentBase;

    HRESULT __stdcall Reserved6() override { return Unused("Reserved6"); }
    HRESULT __stdcall Reserved7() override { return Unused("Reserved7"); }
    HRESULT __stdcall Reserved8() override { return Unused("Reserved8"); }

    HRESULT __stdcall GetSessionId(const wchar_t* passport, std::int32_t zero, BSTR* sessionId,
                                   std::int32_t* status) override {
        LogLine line("GetSessionId passport=", passport, " zero=", zero, " status=");
        if (status != nullptr) {
            line.Add(*status);
        } else {
            line.Add("(null)");
        }
        line.Write();
        if (sessionId == nullptr) return E_POINTER;
        if (!Config().sessionId.present) return S_FALSE;
        *sessionId = AllocateText(Config().sessionId.text, BehaviourOf(Config()).strings);
        return S_OK;
    }

    static const InterfaceBehaviour& BehaviourOf(const ComponentConfig& config) { return config.server; }
};

// A new component in place in malloc'd memory; null when there is none.
template <typename Component>
void* NewComponent(ComponentConfig config) {
    void* memory = std::malloc(sizeof(Component));
    return memory != nullptr ? new (memory) Component(std::move(config)) : nullptr;
}

template <typename Component>
HRESULT Create(ComponentConfig config, void** object) {
    LogLine("factory ").Add(Component::Name).Write();
    switch (Component::BehaviourOf(config).factory) {
        case FactoryMode::Fail:
            *object = nullptr;
            return E_FAIL;
        case FactoryMode::Null:
            *object = nullptr;
            return S_OK;
        case FactoryMode::FailWithPointer:
            *object = NewComponent<Component>(std::move(config));
            return E_FAIL;
        case FactoryMode::Ok:
            break;
    }
    *object = NewComponent<Component>(std::move(config));
    return *object != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

}  // namespace mirelcore

// The factory. The config is read anew on every call: the library loads the component
// afresh for every export call, and tests change the file between calls.
extern "C" HRESULT __stdcall MirelGetClassObject(const GUID* iid, void** object) {
    using namespace mirelcore;
    if (iid == nullptr || object == nullptr) {
        LogEvent("factory (null)");
        return E_POINTER;
    }
    if (IsEqualGUID(*iid, mirel::IID_IMirelUserInfo)) return Create<UserInfoComponent>(ComponentConfig::Load(), object);
    if (IsEqualGUID(*iid, mirel::IID_IMirelServer)) return Create<ServerComponent>(ComponentConfig::Load(), object);
    LogEvent("factory unknown");
    *object = nullptr;
    return E_NOINTERFACE;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) mirelcore::LogEvent("load");
    if (reason == DLL_PROCESS_DETACH) mirelcore::LogEvent("unload");
    return TRUE;
}
