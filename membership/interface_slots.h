// The membership client's component interfaces, as this library sees them.
//
// mirelcore.dll hands these out through its exported factory MirelGetClassObject.
// The vtable slot order is the binary contract with the component: never reorder,
// insert or remove a slot, and never add a virtual destructor (it would take a slot).
// Each interface names its id and its name for the trace; static members take no slot.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

namespace mirel {

// {87B62058-1E8C-4307-902C-0E7C7C5D039F}
inline constexpr GUID IID_IMirelUserInfo = {
    0x87B62058, 0x1E8C, 0x4307, {0x90, 0x2C, 0x0E, 0x7C, 0x7C, 0x5D, 0x03, 0x9F}};

// {52E9A929-AEA6-4810-A97D-DDBD036BB8DB}
inline constexpr GUID IID_IMirelServer = {
    0x52E9A929, 0xAEA6, 0x4810, {0xA9, 0x7D, 0xDD, 0xBD, 0x03, 0x6B, 0xB8, 0xDB}};

// The status word handed to IMirelServer::GetSessionId: 1000 in each 16-bit half.
inline constexpr std::int32_t SessionStatusPreset = 0x03E803E8;

// HRESULT __stdcall MirelGetClassObject(const GUID* iid, void** object)
using MirelGetClassObjectFn = HRESULT(__stdcall*)(const GUID* iid, void** object);
inline constexpr char MirelGetClassObjectName[] = "MirelGetClassObject";

// Slots 0-4 of both interfaces, as IUnknown's begin every COM interface; each interface
// adds its own slots after them.
struct IMirelComponent {
    virtual HRESULT __stdcall QueryInterface(const GUID& iid, void** object) = 0;  // 0: never called
    virtual ULONG __stdcall AddRef() = 0;                                           // 1: never called
    virtual ULONG __stdcall Release() = 0;                                          // 2
    virtual HRESULT __stdcall Initialize(std::int32_t firstId, std::int32_t secondId) = 0;  // 3
    virtual HRESULT __stdcall Uninitialize() = 0;                                   // 4

protected:
    ~IMirelComponent() = default;
};

struct IMirelUserInfo : IMirelComponent {
    static constexpr const GUID& Id = IID_IMirelUserInfo;
    static constexpr const char* Name = "IMirelUserInfo";

    virtual HRESULT __stdcall Reserved5() = 0;  // 5: never called
    // The account record as JSON text; the caller frees it with SysFreeString.
    virtual HRESULT __stdcall GetAccountRecord(BSTR* record) = 0;  // 6

protected:
    ~IMirelUserInfo() = default;
};

struct IMirelServer : IMirelComponent {
    static constexpr const GUID& Id = IID_IMirelServer;
    static constexpr const char* Name = "IMirelServer";

    virtual HRESULT __stdcall Reserved5() = 0;  // 5-8: never called
    virtual HRESULT __stdcall Reserved6() = 0;
    virtual HRESULT __stdcall Reserved7() = 0;
    virtual HRESULT __stdcall Reserved8() = 0;
    // A fresh session id for the passport; the caller frees it with SysFreeString.
    // `zero` is always 0 and `status` points to a word preset to SessionStatusPreset.
    virtual HRESULT __stdcall GetSessionId(const wchar_t* passport, std::int32_t zero, BSTR* sessionId,
                                           std::int32_t* status) = 0;  // 9

protected:
    ~IMirelServer() = default;
};

}  // namespace mirel
