// Owners of Win32 resources: one template, so that each kind is closed in one place.
//
// Move-only, never copied: a copy would close twice. Win32 and nothing else, so the
// development component, built without the C++ library, owns its handles this way too.
#pragma once

#include <windows.h>
#include <oleauto.h>

namespace mirel {

// Owns one value of `Traits::Value`, which `Traits::Close` lets go of unless it is
// `Traits::Invalid()`.
template <typename Traits>
class UniqueAny {
public:
    using Value = typename Traits::Value;

    UniqueAny() noexcept = default;
    explicit UniqueAny(Value value) noexcept : value_(value) {}
    ~UniqueAny() { Reset(); }

    UniqueAny(UniqueAny&& other) noexcept : value_(other.Release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;

    Value Get() const noexcept { return value_; }
    bool IsValid() const noexcept { return !(value_ == Traits::Invalid()); }

    // Closes what it holds, then holds `value`.
    void Reset(Value value = Traits::Invalid()) noexcept {
        if (IsValid()) Traits::Close(value_);
        value_ = value;
    }
    // Hands the value over without closing it.
    Value Release() noexcept {
        const Value value = value_;
        value_ = Traits::Invalid();
        return value;
    }
    // For a function that hands out a value through a pointer: closes what it holds first.
    Value* Put() noexcept {
        Reset();
        return &value_;
    }

private:
    Value value_ = Traits::Invalid();
};

namespace owned {

struct Handle {
    using Value = HANDLE;
    static Value Invalid() { return nullptr; }
    static void Close(Value value) { CloseHandle(value); }
};

// What CreateFileW gives: INVALID_HANDLE_VALUE, not null, when it fails.
struct File {
    using Value = HANDLE;
    static Value Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Value value) { CloseHandle(value); }
};

struct Search {
    using Value = HANDLE;
    static Value Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Value value) { FindClose(value); }
};

struct Module {
    using Value = HMODULE;
    static Value Invalid() { return nullptr; }
    static void Close(Value value) { FreeLibrary(value); }
};

struct Bstr {
    using Value = BSTR;
    static Value Invalid() { return nullptr; }
    static void Close(Value value) { SysFreeString(value); }
};

// A view of a file mapping, as MapViewOfFile gives it.
struct View {
    using Value = void*;
    static Value Invalid() { return nullptr; }
    static void Close(Value value) { UnmapViewOfFile(value); }
};

// What LocalAlloc gives, and CommandLineToArgvW.
template <typename T>
struct Local {
    using Value = T;
    static Value Invalid() { return nullptr; }
    static void Close(Value value) { LocalFree(value); }
};

// An open registry key (advapi32).
struct RegistryKey {
    using Value = HKEY;
    static Value Invalid() { return nullptr; }
    static void Close(Value value) { RegCloseKey(value); }
};

// A registered window class: its atom and the module that registered it.
struct WindowClass {
    struct Value {
        ATOM atom;
        HINSTANCE instance;
        bool operator==(const Value& other) const { return atom == other.atom; }
    };
    static Value Invalid() { return {0, nullptr}; }
    static void Close(Value value) {
        UnregisterClassW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(value.atom)), value.instance);
    }
};

}  // namespace owned

using UniqueHandle = UniqueAny<owned::Handle>;
using UniqueFile = UniqueAny<owned::File>;
using UniqueSearch = UniqueAny<owned::Search>;
using UniqueView = UniqueAny<owned::View>;
using UniqueModule = UniqueAny<owned::Module>;
using UniqueBstr = UniqueAny<owned::Bstr>;
template <typename T>
using UniqueLocal = UniqueAny<owned::Local<T>>;
using UniqueWindowClass = UniqueAny<owned::WindowClass>;
using UniqueRegistryKey = UniqueAny<owned::RegistryKey>;

enum class EventReset { Manual, Automatic };

// An unnamed event, unset at first.
class UniqueEvent : public UniqueHandle {
public:
    explicit UniqueEvent(EventReset reset) noexcept
        : UniqueHandle(CreateEventW(nullptr, reset == EventReset::Manual, FALSE, nullptr)) {}

    void Set() const noexcept { SetEvent(Get()); }
    // True when it was set within `milliseconds`.
    bool Wait(DWORD milliseconds = INFINITE) const noexcept {
        return WaitForSingleObject(Get(), milliseconds) == WAIT_OBJECT_0;
    }
};

}  // namespace mirel
