// The development component: IMirelUserInfo and IMirelServer behind MirelGetClassObject,
// with every call written to the call log.
#include "call_log.h"
#include "component_config.h"
#include "utf8.h"

#include "membership/mirel_interfaces.h"

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace mirelcore {

namespace {

BSTR AllocateText(const std::wstring& text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Reference counting, logging and the slots both interfaces share. `Derived` is the final
// class (reached without virtual calls, so the vtable holds the interface's slots and
// nothing after them); `Interface` is the interface it implements.
template <typename Derived, typename Interface>
class ComponentBase : public Interface {
public:
    ComponentBase(const char* name, const GUID& iid, const ComponentConfig& config)
        : name_(name), iid_(iid), config_(config) {}
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    HRESULT __stdcall QueryInterface(const GUID& iid, void** object) override {
        Log("QueryInterface");
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (!IsEqualGUID(iid, iid_) && !IsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
        AddRefQuietly();
        *object = static_cast<Interface*>(this);
        return S_OK;
    }

    ULONG __stdcall AddRef() override {
        Log("AddRef");
        return AddRefQuietly();
    }

    ULONG __stdcall Release() override {
        Log("Release");
        const ULONG count = static_cast<ULONG>(InterlockedDecrement(&references_));
        if (count == 0) delete static_cast<Derived*>(this);
        return count;
    }

    HRESULT __stdcall Initialize(std::int32_t firstId, std::int32_t secondId) override {
        Log("Initialize", std::to_string(firstId) + " " + std::to_string(secondId));
        return Derived::BehaviourOf(config_).initializeFails ? E_FAIL : S_OK;
    }

    HRESULT __stdcall Uninitialize() override {
        Log("Uninitialize");
        return S_OK;
    }

    HRESULT __stdcall Reserved5() override { return Unused("Reserved5"); }

protected:
    ~ComponentBase() = default;

    void Log(const char* operation, const std::string& arguments = {}) const {
        LogEvent(std::string(operation) + " " + name_ + (arguments.empty() ? "" : " " + arguments));
    }

    HRESULT Unused(const char* slot) const {
        Log(slot);
        return E_NOTIMPL;
    }

    const ComponentConfig& Config() const { return config_; }

private:
    ULONG AddRefQuietly() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

    const char* name_;
    GUID iid_;
    ComponentConfig config_;
    LONG references_ = 1;
};

class UserInfoComponent final : public ComponentBase<UserInfoComponent, mirel::IMirelUserInfo> {
public:
    explicit UserInfoComponent(const ComponentConfig& config)
        : ComponentBase("IMirelUserInfo", mirel::IID_IMirelUserInfo, config) {}

    HRESULT __stdcall GetAccountRecord(BSTR* record) override {
        LogEvent("GetAccountRecord");
        if (record == nullptr) return E_POINTER;
        if (!Config().account) return S_FALSE;
        *record = AllocateText(*Config().account);
        return S_OK;
    }

    static const InterfaceBehaviour& BehaviourOf(const ComponentConfig& config) { return config.userInfo; }
};

class ServerComponent final : public ComponentBase<ServerComponent, mirel::IMirelServer> {
public:
    explicit ServerComponent(const ComponentConfig& config)
        : ComponentBase("IMirelServer", mirel::IID_IMirelServer, config) {}

    HRESULT __stdcall Reserved6() override { return Unused("Reserved6"); }
    HRESULT __stdcall Reserved7() override { return Unused("Reserved7"); }
    HRESULT __stdcall Reserved8() override { return Unused("Reserved8"); }

    HRESULT __stdcall GetSessionId(const wchar_t* passport, std::int32_t zero, BSTR* sessionId,
                                   std::int32_t* status) override {
        const std::string passportText =
            passport != nullptr ? mirel::tools::ToUtf8(passport) : std::string("(null)");
        const std::string statusText = status != nullptr ? std::to_string(*status) : std::string("(null)");
        LogEvent("GetSessionId passport=" + passportText + " zero=" + std::to_string(zero) +
                 " status=" + statusText);
        if (sessionId == nullptr) return E_POINTER;
        if (!Config().sessionId) return S_FALSE;
        *sessionId = AllocateText(*Config().sessionId);
        return S_OK;
    }

    static const InterfaceBehaviour& BehaviourOf(const ComponentConfig& config) { return config.server; }
};

template <typename Component>
HRESULT Create(const char* name, const ComponentConfig& config, void** object) {
    LogEvent(std::string("factory ") + name);
    switch (Component::BehaviourOf(config).factory) {
        case FactoryMode::Fail:
            *object = nullptr;
            return E_FAIL;
        case FactoryMode::Null:
            *object = nullptr;
            return S_OK;
        case FactoryMode::FailWithPointer:
            *object = new Component(config);
            return E_FAIL;
        case FactoryMode::Ok:
            break;
    }
    *object = new Component(config);
    return S_OK;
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
    const ComponentConfig config = ComponentConfig::Load();
    if (IsEqualGUID(*iid, mirel::IID_IMirelUserInfo))
        return Create<UserInfoComponent>("IMirelUserInfo", config, object);
    if (IsEqualGUID(*iid, mirel::IID_IMirelServer))
        return Create<ServerComponent>("IMirelServer", config, object);
    LogEvent("factory unknown");
    *object = nullptr;
    return E_NOINTERFACE;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) mirelcore::LogEvent("load");
    if (reason == DLL_PROCESS_DETACH) mirelcore::LogEvent("unload");
    return TRUE;
}
