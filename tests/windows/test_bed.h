// What the Windows tests share: a temporary folder holding mirel3th.dll and a chosen
// mirelcore.dll, the environment that points the component and the URL sink at files in
// it, and the library loaded from there the way an add-on module loads it.
#pragma once

#include "platform/unique_any.h"
#include "platform/wide_string.h"
#include "tools/common/mirel3th_library.h"
#include "tools/common/report_window.h"
#include "tools/common/utf8_string.h"

#include <windows.h>
#include <oleauto.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mirel::test {

using Lines = std::vector<std::string>;
// Keeps members in the order written, so a test controls the order of a record's members.
using Json = nlohmann::ordered_json;
using tools::FromUtf8;
using tools::ToUtf8;

// A file of the product tree (MIREL_PRODUCT_DIR), e.g. L"bin\\mirel3th.dll".
std::wstring ProductFile(const std::wstring& relative);

// A new, empty folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // With a trailing backslash.
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};

// Sets an environment variable of this process (inherited by the processes it starts),
// or removes it for a null value, and puts back the old value.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::wstring name, const wchar_t* value);
    ScopedEnvironment(std::wstring name, const std::wstring& value) : ScopedEnvironment(std::move(name), value.c_str()) {}
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> previous_;
};

// Adds a folder to the DLL search path (SetDllDirectoryW) for the object's lifetime.
class ScopedDllDirectory {
public:
    explicit ScopedDllDirectory(const std::wstring& folder) { SetDllDirectoryW(folder.c_str()); }
    ~ScopedDllDirectory() { SetDllDirectoryW(nullptr); }
    ScopedDllDirectory(const ScopedDllDirectory&) = delete;
    ScopedDllDirectory& operator=(const ScopedDllDirectory&) = delete;
};

// The development component in a folder of its own, added to the DLL search path: where
// the loader's second attempt, by the bare name, finds it.
class ComponentOnSearchPath {
public:
    ComponentOnSearchPath();
    const std::wstring& Folder() const { return folder_.Path(); }

private:
    TempFolder folder_;
    ScopedDllDirectory searchPath_;
};

// The helpers that prepare a test throw when they cannot, which ends the test there
// (GoogleTest reports the exception); an ASSERT in a helper would end only the helper.
void CopyInto(const std::wstring& source, const std::wstring& folder);
void WriteUtf8File(const std::wstring& path, const std::string& text);
// The file's bytes; none when it does not exist, and an exception when it cannot be read.
std::string ReadBytes(const std::wstring& path);
// The file's lines without their line feeds; none when it does not exist.
Lines ReadLines(const std::wstring& path);
// Polls until the file has at least `count` lines, and throws when it has fewer once
// `milliseconds` have passed.
Lines WaitForLines(const std::wstring& path, size_t count, DWORD milliseconds = 20000);

// A program started from a command line, with this process's environment and input and
// its output and errors going to `output` (an inheritable handle). The destructor waits
// a minute for it to end, then ends it.
class ChildProcess {
public:
    ChildProcess(std::wstring command, HANDLE output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return process_.IsValid(); }
    bool Running() const { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }
    DWORD Id() const { return GetProcessId(process_.Get()); }
    HANDLE Handle() const { return process_.Get(); }
    // True when it ended by itself within `milliseconds`, with exit code 0.
    bool EndsCleanly(DWORD milliseconds) const;

private:
    UniqueHandle process_;
};

std::wstring CurrentDirectory();
// Compares two folder paths, ignoring case and a trailing backslash.
bool SameFolder(std::wstring a, std::wstring b);
bool ComponentLoaded();

// The five exports of the library at `path`, loaded as the host loads it. A library that
// does not load, or an export it lacks, fails the test; after every call the test checks
// that no component was left loaded, unless told that calls overlap.
class CheckedLibrary {
public:
    explicit CheckedLibrary(const std::wstring& path);

    bool IsLoaded() const { return library_.IsLoaded(); }
    // While calls run on several threads at once, another call may hold the component
    // at any moment: such a test turns the check after each call off (before its threads
    // start) and checks once they have ended.
    void SetCallsOverlap(bool overlap) { callsOverlap_ = overlap; }
    void Init(const wchar_t* text);
    void ReportInfo(const wchar_t* name, const wchar_t* details);
    int NavigateUrl(const wchar_t* address);
    int NavigateMirelUrl(const wchar_t* address);
    int GetUserInfo(BSTR* slot);
    // GetUserInfo into a slot of its own, whose string is freed: only the result.
    int GetUserInfoResult();

private:
    tools::Mirel3th library_;
    bool callsOverlap_ = false;
};

enum class Component { Normal, NoFactory, None };

// An account record with a passport and an e-mail, the least a signed-in member has.
inline constexpr const char* SmallAccountRecord = R"({"passport":"p","email":"e"})";

// One test's library: a folder with mirel3th.dll and the chosen component, an empty
// config (so that the component's log holds only the calls; without a config it says
// so first, see mirelcore_tests), the environment naming its config and log files (and no trace file, whatever the
// developer's environment says), and the library loaded from there.
class LibraryBed {
public:
    explicit LibraryBed(Component component = Component::Normal);
    ~LibraryBed();
    LibraryBed(const LibraryBed&) = delete;
    LibraryBed& operator=(const LibraryBed&) = delete;

    const std::wstring& Folder() const { return folder_.Path(); }
    CheckedLibrary& Library() { return *library_; }
    // Unloads the bed's own instance, so that a test can load and unload the library itself.
    void UnloadLibrary() { library_.reset(); }
    void WriteConfig(const Json& config) const;
    Lines ComponentLog() const { return ReadLines(componentLog_); }
    // Forgets what the component logged so far, e.g. to look at one call alone.
    void ClearComponentLog() const;
    Lines WaitForUrls(size_t count) const { return WaitForLines(urlLog_, count); }

private:
    std::wstring previousDirectory_;
    TempFolder folder_;
    std::wstring componentLog_;
    std::wstring urlLog_;
    ScopedEnvironment configVariable_;
    ScopedEnvironment logVariable_;
    ScopedEnvironment urlVariable_;
    ScopedEnvironment traceVariable_;
    std::unique_ptr<CheckedLibrary> library_;
};

// A firstId no other test process of this Wine prefix has had while it runs, so parallel
// tests never share a report window name; a positive number, as Init reads it.
int UniqueFirstId();

// Collects the reports a ReportWindow receives; safe to read from the test's thread.
class ReportInbox {
public:
    tools::ReportWindow::Listener Listener();
    std::vector<tools::Report> Reports() const;

private:
    mutable std::mutex mutex_;
    std::vector<tools::Report> reports_;
};

}  // namespace mirel::test
