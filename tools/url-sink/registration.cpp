/*
 * Writes a command line into the registry as the open command of http and https, and takes it out
 * again. The two public functions at the end walk the schemes and, for each, the roots, calling
 * Register or Unregister, which open keys through RegistryKey and hand back a flag and a line of
 * text. Undoing relies on what registering left: the replaced command, kept as a second value in
 * the same key, and the command text itself, so both calls need the same command, letter case
 * aside.
 */
#include "tools/url-sink/registration.h"

#include "platform/unique_any.h"

#include <windows.h>

#include <cwchar>
#include <optional>

namespace mirel::tools {
namespace {

constexpr const wchar_t* Schemes[] = {L"http", L"https"};

struct Root {
    HKEY key;
    const wchar_t* name;
};

// The user's first: Windows reads it first, and it needs no administrator.
const Root Roots[] = {{HKEY_CURRENT_USER, L"HKCU"}, {HKEY_LOCAL_MACHINE, L"HKLM"}};

// Where --register keeps the command it replaced, in the command's own key.
constexpr wchar_t ReplacedValue[] = L"mirel-url-sink replaced";

// What became of one scheme under one root.
struct RegistrationStep {
    // Also true when nothing had to change, as with a command registered already or a key that
    // does not exist.
    bool done;
    std::wstring line;
};

// One open registry key and the text values the handler's keys hold.
class RegistryKey {
public:
    // Opens `path` below `root` for reading and writing, creating it when `create`.
    RegistryKey(HKEY root, const std::wstring& path, bool create) {
        HKEY* opened = key_.Put();
        status_ = create ? RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, opened,
                                           nullptr)
                         : RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WRITE, opened);
        // Opened() looks only at the handle, so a failed call must not leave anything in it.
        if (status_ != ERROR_SUCCESS) *opened = nullptr;
    }

    bool Opened() const { return key_.IsValid(); }
    LSTATUS Status() const { return status_; }

    // A text value (null name: the key's default value); none when it has none.
    std::optional<std::wstring> Text(const wchar_t* name) const {
        DWORD type = 0;
        DWORD size = 0;
        // With no buffer this call only reports type and size. A missing value and one that is not
        // text both come out as none.
        if (RegQueryValueExW(key_.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return std::nullopt;
        }
        // The size is in bytes and stored text may lack its NUL, so there is one unit to spare:
        // "ab" with its NUL is 6 bytes, which makes room for 4 units.
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        const LSTATUS read =
            RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
        // A value that outgrew the buffer between the two calls fails here and counts as none.
        if (read != ERROR_SUCCESS) return std::nullopt;
        // The second call set the size to the bytes really read; NULs stored with the text are
        // then dropped, so "ab" comes back as 2 units.
        text.resize(size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return text;
    }

    // The byte count includes the terminating NUL: "ab" is written as 6 bytes.
    LSTATUS SetText(const wchar_t* name, const std::wstring& text) {
        return RegSetValueExW(key_.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    LSTATUS Remove(const wchar_t* name) { return RegDeleteValueW(key_.Get(), name); }

private:
    mirel::UniqueRegistryKey key_;
    LSTATUS status_;
};

std::wstring SchemePath(const wchar_t* scheme) { return std::wstring(L"Software\\Classes\\") + scheme; }

std::wstring CommandPath(const wchar_t* scheme) { return SchemePath(scheme) + L"\\shell\\open\\command"; }

std::wstring Label(const Root& root, const wchar_t* scheme) {
    return std::wstring(root.name) + L"\\" + SchemePath(scheme);
}

// Builds the tail of a line after its label: status 5 with "cannot write" gives ": cannot write
// (error 5, needs an administrator)".
std::wstring Failure(const wchar_t* what, LSTATUS status) {
    std::wstring text = std::wstring(L": ") + what + L" (error " + std::to_wstring(status);
    if (status == ERROR_ACCESS_DENIED) text += L", needs an administrator";
    return text + L")";
}

// Ignores case, as Windows paths do; a missing value matches no command.
bool SameCommand(const std::optional<std::wstring>& found, const std::wstring& command) {
    return found && _wcsicmp(found->c_str(), command.c_str()) == 0;
}

RegistrationStep Register(const Root& root, const wchar_t* scheme, const std::wstring& command) {
    const std::wstring label = Label(root, scheme);
    RegistryKey schemeKey(root.key, SchemePath(scheme), true);
    if (!schemeKey.Opened()) return {false, label + Failure(L"cannot write", schemeKey.Status())};
    // What makes the key a URL scheme, unless it has it already.
    if (!schemeKey.Text(nullptr)) schemeKey.SetText(nullptr, std::wstring(L"URL:") + scheme);
    if (!schemeKey.Text(L"URL Protocol")) schemeKey.SetText(L"URL Protocol", L"");

    RegistryKey commandKey(root.key, CommandPath(scheme), true);
    if (!commandKey.Opened()) return {false, label + Failure(L"cannot write", commandKey.Status())};
    const std::optional<std::wstring> previous = commandKey.Text(nullptr);
    // Must come before the backup below: registering twice would otherwise store our own command
    // as the one replaced, and the earlier handler would be lost.
    if (SameCommand(previous, command)) return {true, label + L": registered already"};
    std::wstring line = label + L": registered";
    if (previous && !previous->empty()) {
        // The backup is written before the command is overwritten, so a failure here leaves the
        // old handler in force.
        const LSTATUS kept = commandKey.SetText(ReplacedValue, *previous);
        if (kept != ERROR_SUCCESS) return {false, label + Failure(L"cannot keep the handler it would replace", kept)};
        line += L", in place of " + *previous + L" (--unregister puts it back)";
    }
    const LSTATUS set = commandKey.SetText(nullptr, command);
    if (set != ERROR_SUCCESS) return {false, label + Failure(L"cannot write", set)};
    return {true, line};
}

RegistrationStep Unregister(const Root& root, const wchar_t* scheme, const std::wstring& command) {
    const std::wstring label = Label(root, scheme);
    RegistryKey commandKey(root.key, CommandPath(scheme), false);
    if (!commandKey.Opened()) {
        // Without the key there is nothing of ours to take out, so this counts as success.
        if (commandKey.Status() == ERROR_FILE_NOT_FOUND) return {true, label + L": no handler, nothing to undo"};
        return {false, label + Failure(L"cannot change", commandKey.Status())};
    }
    const std::optional<std::wstring> current = commandKey.Text(nullptr);
    if (!SameCommand(current, command)) {
        return {true, label + L": the handler is " + (current ? *current : std::wstring(L"none")) + L", left alone"};
    }
    // Tested by presence: a kept command is restored, and without one the default value is deleted
    // further down.
    if (const std::optional<std::wstring> replaced = commandKey.Text(ReplacedValue)) {
        const LSTATUS set = commandKey.SetText(nullptr, *replaced);
        if (set != ERROR_SUCCESS) return {false, label + Failure(L"cannot change", set)};
        // Dropped only after the restore succeeded, so a failed restore can be tried again.
        commandKey.Remove(ReplacedValue);
        return {true, label + L": put back " + *replaced};
    }
    // A null name deletes the default value alone; the key and the scheme's own values stay.
    const LSTATUS removed = commandKey.Remove(nullptr);
    if (removed != ERROR_SUCCESS) return {false, label + Failure(L"cannot change", removed)};
    return {true, label + L": unregistered"};
}

}  // namespace

HandlerChange RegisterUrlHandler(const std::wstring& command) {
    HandlerChange change;
    for (const wchar_t* scheme : Schemes) {
        // Starts afresh for each scheme: http written under HKCU alone is enough for http, but
        // https failing under both roots still makes the whole result false.
        bool somewhere = false;
        for (const Root& root : Roots) {
            const RegistrationStep step = Register(root, scheme, command);
            change.lines.push_back(step.line);
            somewhere = somewhere || step.done;
        }
        change.done = change.done && somewhere;
    }
    return change;
}

HandlerChange UnregisterUrlHandler(const std::wstring& command) {
    HandlerChange change;
    for (const wchar_t* scheme : Schemes) {
        for (const Root& root : Roots) {
            const RegistrationStep step = Unregister(root, scheme, command);
            change.lines.push_back(step.line);
            // Stricter than registering: one failed root is enough for false, even if the other
            // was undone. The loop still goes on to the remaining keys.
            change.done = change.done && step.done;
        }
    }
    return change;
}

}  // namespace mirel::tools
