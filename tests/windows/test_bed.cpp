/*
 * Builds the surroundings in which the Windows tests run the library and observes what it leaves
 * behind. LibraryBed ties the pieces together: it copies the DLLs into a TempFolder, points
 * environment variables at files there, loads the library last, and undoes this in the opposite
 * order. Calls to the exports go through CallExport, which records a failure for a missing export
 * and can check that the component was unloaded. Results come back through log files, read whole
 * or polled by line, and through ReportInbox, whose list is guarded by a mutex.
 */
#include "test_bed.h"

#include "platform/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <sstream>
#include <stdexcept>

namespace mirel::test {

namespace {

// Wine maps the Unix root to drive Z:.
std::wstring WindowsPathOf(const std::string& unixPath) {
    std::wstring path = L"Z:" + FromUtf8(unixPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring ProductDir() {
    const std::optional<std::wstring> dir = EnvironmentValue(L"MIREL_PRODUCT_DIR");
    // A value set at run time wins over the path compiled in. An empty one counts as unset, which
    // also keeps front() off an empty string. Only a value starting with a slash is converted:
    // "/opt/out" becomes "Z:\opt\out", while "C:\out" stays as it is.
    if (dir && !dir->empty()) return dir->front() == L'/' ? WindowsPathOf(ToUtf8(*dir)) : *dir;
    return WindowsPathOf(MIREL_PRODUCT_DIR);
}

// `folder` must end in a backslash, because the pattern and the names are appended directly.
// Contents go first, since RemoveDirectoryW takes only an empty folder. Failures are not reported.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const UniqueSearch search(FindFirstFileW((folder + L"*").c_str(), &entry));
    if (search.IsValid()) {
        do {
            const std::wstring name = entry.cFileName;
            // Following these two entries would recurse into the same folder without end, or climb
            // into its parent.
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path + L"\\");
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search.Get(), &entry));
    }
    RemoveDirectoryW(folder.c_str());
}

std::wstring LowerWithoutTrailingSlash(std::wstring path) {
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    std::transform(path.begin(), path.end(), path.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return path;
}

}  // namespace

std::wstring ProductFile(const std::wstring& relative) { return ProductDir() + L"\\" + relative; }

TempFolder::TempFolder() {
    const std::wstring temporary = TemporaryFolder();
    if (temporary.empty()) throw std::runtime_error("the system names no temporary folder");
    // Shared by all TempFolder objects of the process and incremented atomically, so two threads
    // never get the same number.
    static LONG counter = 0;
    for (;;) {
        path_ = temporary + L"mirel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(InterlockedIncrement(&counter)) + L"\\";
        if (CreateDirectoryW(path_.c_str(), nullptr)) return;
        // A folder left by an earlier process with the same id only costs a number: the loop tries
        // the next one. Another error would come back on each try, so it ends the loop.
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create a temporary folder");
    }
}

// The long-path prefix lets the removal reach files deeper than MAX_PATH.
TempFolder::~TempFolder() { RemoveTree(L"\\\\?\\" + path_); }

// `previous_` is read through `name_`, not the parameter, which has been moved from by then. This
// relies on `name_` being declared first.
ScopedEnvironment::ScopedEnvironment(std::wstring name, const wchar_t* value)
    : name_(std::move(name)), previous_(EnvironmentValue(name_.c_str())) {
    SetEnvironmentVariableW(name_.c_str(), value);
}

ScopedEnvironment::~ScopedEnvironment() {
    // A variable that did not exist before is removed again, not left empty. Objects for the same
    // variable must end in the reverse order of their creation.
    SetEnvironmentVariableW(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

namespace {

[[noreturn]] void ThrowSystemError(const char* what, const std::wstring& path, DWORD error) {
    throw std::runtime_error(std::string(what) + " " + ToUtf8(path) + " (error " + std::to_string(error) + ")");
}

}  // namespace

void CopyInto(const std::wstring& source, const std::wstring& folder) {
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole source is
    // the name.
    const std::wstring name = source.substr(source.find_last_of(L'\\') + 1);
    if (!CopyFileW(source.c_str(), (folder + name).c_str(), FALSE)) ThrowSystemError("cannot copy", source, GetLastError());
}

// The folder must exist before it goes on the search path, which the order of the members ensures.
// At the end the path is reset first, then the folder removed.
ComponentOnSearchPath::ComponentOnSearchPath() : searchPath_(folder_.Path()) {
    CopyInto(ProductFile(L"bin\\mirelcore.dll"), folder_.Path());
}

void WriteUtf8File(const std::wstring& path, const std::string& text) {
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) ThrowSystemError("cannot create", path, GetLastError());
    DWORD written = 0;
    if (!WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        ThrowSystemError("cannot write", path, GetLastError());
    }
    // WriteFile can succeed with fewer bytes than asked for. A text whose size does not fit a
    // DWORD is caught here too, as the count passed above was cut.
    if (written != text.size()) {
        throw std::runtime_error("wrote " + std::to_string(written) + " of " + std::to_string(text.size()) +
                                 " bytes to " + ToUtf8(path));
    }
}

std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    const bool read = ReadWholeFile(path.c_str(), [&bytes](const char* piece, DWORD count) {
        bytes.append(piece, count);
        return true;
    });
    if (!read) {
        // Taken before anything else can overwrite the thread's last error. A missing folder on
        // the way counts as a missing file; a sharing violation, for one, throws.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::string();
        ThrowSystemError("cannot read", path, error);
    }
    return bytes;
}

// "one\ntwo\nthr" gives {"one", "two"}. A carriage return before the line feed would stay in the
// line.
Lines ReadLines(const std::wstring& path) {
    Lines lines;
    std::istringstream stream(ReadBytes(path));
    std::string line;
    // A last line without its line feed is still being written.
    while (std::getline(stream, line) && !stream.eof()) lines.push_back(line);
    return lines;
}

Lines WaitForLines(const std::wstring& path, size_t count, DWORD milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    Lines lines = ReadLines(path);
    // The file is read once before the clock is looked at, so a wait of 0 ms still accepts lines
    // already there. The result may hold more than `count` lines.
    while (lines.size() < count && GetTickCount64() < deadline) {
        Sleep(50);
        lines = ReadLines(path);
    }
    if (lines.size() < count) {
        throw std::runtime_error(ToUtf8(path) + " has " + std::to_string(lines.size()) + " of the " +
                                 std::to_string(count) + " lines waited for after " + std::to_string(milliseconds) +
                                 " ms");
    }
    return lines;
}

// The command is taken by value because CreateProcessW may write into the buffer it gets. A failed
// start does not throw: the handle stays invalid and Started() says so.
ChildProcess::ChildProcess(std::wstring command, HANDLE output) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        process_.Reset(process.hProcess);
        const UniqueHandle thread(process.hThread);  // of no use here: closed at once
    }
}

ChildProcess::~ChildProcess() {
    if (!process_.IsValid()) return;
    if (WaitForSingleObject(process_.Get(), 60000) != WAIT_OBJECT_0) TerminateProcess(process_.Get(), 1);
}

bool ChildProcess::EndsCleanly(DWORD milliseconds) const {
    DWORD code = 1;
    // The exit code is asked for only after the wait has succeeded, since a running process would
    // report STILL_ACTIVE instead.
    return WaitForSingleObject(process_.Get(), milliseconds) == WAIT_OBJECT_0 &&
           GetExitCodeProcess(process_.Get(), &code) && code == 0;
}

std::wstring CurrentDirectory() {
    // With no buffer the call gives the length including the closing null, with one the length
    // without it: for "C:\a" first 5, then 4. The resize drops the null.
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(length, L'\0');
    dir.resize(GetCurrentDirectoryW(length, dir.data()));
    return dir;
}

bool SameFolder(std::wstring a, std::wstring b) {
    return LowerWithoutTrailingSlash(std::move(a)) == LowerWithoutTrailingSlash(std::move(b));
}

// GetModuleHandleW adds no reference, so asking does not keep the component loaded.
bool ComponentLoaded() { return GetModuleHandleW(L"mirelcore.dll") != nullptr; }

CheckedLibrary::CheckedLibrary(const std::wstring& path) : library_(path) {
    if (!library_.IsLoaded()) ADD_FAILURE() << "cannot load " << ToUtf8(path) << " (error " << library_.LoadError() << ")";
}

namespace {

// Calls one export and, unless calls overlap, checks afterwards that it left no
// component loaded.
template <typename Function, typename... Arguments>
auto CallExport(bool callsOverlap, Function function, const char* name, Arguments... arguments) {
    // A destructor makes the check after the export has returned, in the same way for exports that
    // give a value and those that give none.
    struct CheckAfterCall {
        bool skip;
        const char* name;
        ~CheckAfterCall() {
            if (!skip) {
                EXPECT_FALSE(ComponentLoaded()) << "mirelcore.dll is still loaded after " << name;
            }
        }
    };
    if (function == nullptr) {
        ADD_FAILURE() << "mirel3th.dll does not export " << name;
        // The value of the export's return type made from nothing: 0 for int, and no value for
        // void.
        return decltype(function(arguments...))();
    }
    CheckAfterCall check{callsOverlap, name};
    return function(arguments...);
}

}  // namespace

void CheckedLibrary::Init(const wchar_t* text) { CallExport(callsOverlap_, library_.init, "Init", text); }

void CheckedLibrary::ReportInfo(const wchar_t* name, const wchar_t* details) {
    CallExport(callsOverlap_, library_.reportInfo, "ReportInfo", name, details);
}

int CheckedLibrary::NavigateUrl(const wchar_t* address) {
    return CallExport(callsOverlap_, library_.navigateUrl, "NavigateUrl", address);
}

int CheckedLibrary::NavigateMirelUrl(const wchar_t* address) {
    return CallExport(callsOverlap_, library_.navigateMirelUrl, "NavigateMirelUrl", address);
}

int CheckedLibrary::GetUserInfo(BSTR* slot) {
    return CallExport(callsOverlap_, library_.getUserInfo, "GetUserInfo", slot);
}

int CheckedLibrary::GetUserInfoResult() {
    UniqueBstr info;
    return GetUserInfo(info.Put());
}

// The old directory is noted before the library loads. The variables must be set and the DLLs
// copied before the last line loads it. Component::None copies no mirelcore.dll.
LibraryBed::LibraryBed(Component component)
    : previousDirectory_(CurrentDirectory()),
      componentLog_(folder_.File(L"mirelcore.log")),
      urlLog_(folder_.File(L"urls.log")),
      configVariable_(L"MIRELCORE_CONFIG", folder_.File(L"mirelcore.json")),
      logVariable_(L"MIRELCORE_LOG", componentLog_),
      urlVariable_(L"MIREL_URL_LOG", urlLog_),
      traceVariable_(L"MIREL3TH_TRACE", nullptr) {
    CopyInto(ProductFile(L"bin\\mirel3th.dll"), Folder());
    if (component == Component::Normal) CopyInto(ProductFile(L"bin\\mirelcore.dll"), Folder());
    if (component == Component::NoFactory) CopyInto(ProductFile(L"bin\\nofactory\\mirelcore.dll"), Folder());
    WriteConfig(Json::object());
    library_ = std::make_unique<CheckedLibrary>(folder_.File(L"mirel3th.dll"));
}

LibraryBed::~LibraryBed() {
    library_.reset();
    // The library made its folder the current directory; a folder in use cannot be removed.
    SetCurrentDirectoryW(previousDirectory_.c_str());
}

// Replaces the whole config, so members that belong together must come in one call.
void LibraryBed::WriteConfig(const Json& config) const {
    WriteUtf8File(folder_.File(L"mirelcore.json"), config.dump());
}

void LibraryBed::ClearComponentLog() const { DeleteFileW(componentLog_.c_str()); }

namespace {

// A count that every process of this Wine prefix shares while any of them holds it: a
// named mapping, made zero when the first process opens it.
class SharedCounter {
public:
    explicit SharedCounter(const wchar_t* name)
        : mapping_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG), name)),
          view_(mapping_.IsValid() ? MapViewOfFile(mapping_.Get(), FILE_MAP_WRITE, 0, 0, sizeof(LONG)) : nullptr) {
        if (!view_.IsValid()) throw std::runtime_error("cannot map the shared counter");
    }

    LONG Next() { return InterlockedIncrement(static_cast<LONG*>(view_.Get())); }

private:
    UniqueHandle mapping_;
    UniqueView view_;
};

}  // namespace

// Above the small ids the Init table uses, and counted across every test process, so no
// id comes twice while its window may be open.
int UniqueFirstId() {
    constexpr LONG first = 1000000;
    // Static, so the mapping stays open until this process ends and its count is not started
    // afresh between two tests.
    static SharedCounter counter(L"Local\\mirel3th-tests-first-ids");
    const LONG next = counter.Next();
    // Compared before adding, so the sum cannot overflow: the first id is 1000001, and the last
    // count accepted is 2147483647 - 1000000 = 2146483647.
    if (next > MAXLONG - first) throw std::runtime_error("the test ids have run out");
    return static_cast<int>(first + next);
}

tools::ReportWindow::Listener ReportInbox::Listener() {
    // The listener keeps a pointer to the inbox, so the inbox must outlive the window that calls
    // it: declare it first.
    return [this](const tools::Report& report) {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.push_back(report);
    };
}

std::vector<tools::Report> ReportInbox::Reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
}

}  // namespace mirel::test
