// Exhausted memory through the real DLL: the library's own allocations (its imports of
// the C runtime's allocators, through which operator new goes too, and of
// SysAllocStringLen) fail at one point of one call, either there only or from there on,
// for every point of the call in turn. Whatever the point, the call gives its failure
// result or its whole result, leaves no component loaded, and the next call works; and
// so it does while traced, where every call still writes whole lines and its result.
//
// Each point runs on a freshly loaded library: its C++ runtime is linked in, so a new
// load has never thrown an exception, sorted its unwind tables or set up any thread's
// exception state. CTest runs each export and mode in a process of its own.
#include "pe_image.h"
#include "test_bed.h"
#include "tests/case_name.h"
#include "trace_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

using mirel::tools::Report;
using mirel::tools::ReportWindow;
using namespace mirel::test;

namespace {

// Which of the library's allocations fail. Counted from 1 while armed, on any thread.
struct AllocationPlan {
    bool armed = false;
    LONG count = 0;
    LONG failAt = 0;  // 0: none fails
    bool sustained = false;

    bool NextFails() {
        if (!armed) return false;
        const LONG number = InterlockedIncrement(&count);
        return failAt != 0 && (sustained ? number >= failAt : number == failAt);
    }
};

// The replacements are plain functions called from the library's import slots, so they
// find their plan and the originals here.
AllocationPlan plan;
decltype(&std::malloc) realMalloc = nullptr;
decltype(&std::calloc) realCalloc = nullptr;
decltype(&std::realloc) realRealloc = nullptr;
decltype(&SysAllocStringLen) realSysAllocStringLen = nullptr;
std::vector<std::wstring> opened;

void* __cdecl FailingMalloc(size_t size) { return plan.NextFails() ? nullptr : realMalloc(size); }
void* __cdecl FailingCalloc(size_t count, size_t size) {
    return plan.NextFails() ? nullptr : realCalloc(count, size);
}
void* __cdecl FailingRealloc(void* block, size_t size) {
    // realloc to 0 frees; it allocates nothing.
    return size != 0 && plan.NextFails() ? nullptr : realRealloc(block, size);
}
BSTR WINAPI FailingSysAllocStringLen(const OLECHAR* text, UINT length) {
    return plan.NextFails() ? nullptr : realSysAllocStringLen(text, length);
}
// What the library asks the shell to open is recorded instead of started: the URL
// handler tests show that such an address reaches the registered handler.
HINSTANCE WINAPI RecordingShellExecuteW(HWND, LPCWSTR, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
    opened.emplace_back(file != nullptr ? file : L"(null)");
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));  // above 32: success
}

// Points one import slot of a loaded image at a replacement for the object's lifetime.
class ImportPatch {
public:
    ImportPatch(HMODULE module, const std::string& dll, const std::string& function, void* replacement)
        : slot_(Image(module).ImportSlot(dll, function)) {
        if (slot_ == nullptr) {
            ADD_FAILURE() << "the library does not import " << function << " from " << dll;
            return;
        }
        original_ = *slot_;
        Write(replacement);
    }
    ~ImportPatch() {
        if (slot_ != nullptr) Write(original_);
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    void* Original() const { return original_; }

private:
    void Write(void* value) {
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof value, PAGE_READWRITE, &protection);
        *slot_ = value;
        VirtualProtect(slot_, sizeof value, protection, &protection);
    }

    void** slot_;
    void* original_ = nullptr;
};

// The library loaded afresh, with its allocators and ShellExecuteW replaced.
class PatchedLibrary {
public:
    explicit PatchedLibrary(const std::wstring& path)
        : library_(path),
          module_(GetModuleHandleW(path.c_str())),
          malloc_(module_, "msvcrt.dll", "malloc", reinterpret_cast<void*>(&FailingMalloc)),
          calloc_(module_, "msvcrt.dll", "calloc", reinterpret_cast<void*>(&FailingCalloc)),
          realloc_(module_, "msvcrt.dll", "realloc", reinterpret_cast<void*>(&FailingRealloc)),
          sysAlloc_(module_, "oleaut32.dll", "SysAllocStringLen", reinterpret_cast<void*>(&FailingSysAllocStringLen)),
          shell_(module_, "shell32.dll", "ShellExecuteW", reinterpret_cast<void*>(&RecordingShellExecuteW)) {
        realMalloc = reinterpret_cast<decltype(realMalloc)>(malloc_.Original());
        realCalloc = reinterpret_cast<decltype(realCalloc)>(calloc_.Original());
        realRealloc = reinterpret_cast<decltype(realRealloc)>(realloc_.Original());
        realSysAllocStringLen = reinterpret_cast<decltype(realSysAllocStringLen)>(sysAlloc_.Original());
    }
    CheckedLibrary& Library() { return library_; }

private:
    CheckedLibrary library_;
    HMODULE module_;
    ImportPatch malloc_;
    ImportPatch calloc_;
    ImportPatch realloc_;
    ImportPatch sysAlloc_;
    ImportPatch shell_;
};

// What one call left behind.
enum class Outcome { Nothing, Whole, Partial };

const char* Name(Outcome outcome) {
    return outcome == Outcome::Nothing ? "nothing" : outcome == Outcome::Whole ? "the whole result" : "PART of it";
}

const wchar_t* const userInfoText = LR"({"email":"e@x.test","endtime":"2027-03-31 23:59:59","passport":"p.1"})";
const wchar_t* const navigateAddress = L"https://members.example.test/page?x=1";
const wchar_t* const reportDetails = L"tab=offers&source=addon";
const wchar_t* const reportText = L"actionname=Open&tab=offers&source=addon";

// The test's world: the folder with the library and the component, and the report window
// of the first id a fresh library has (0).
class ExhaustionBed {
public:
    ExhaustionBed() {
        bed_.UnloadLibrary();
        bed_.WriteConfig(
            {{"account",
              R"({"passport":"p.1","email":"e@x.test","endtime":{"wYear":2027,"wMonth":3,"wDay":31,"wHour":23,"wMinute":59,"wSecond":59}})"},
             {"sessionId", "S+1"}});
    }

    std::wstring LibraryPath() const { return bed_.Folder() + L"mirel3th.dll"; }
    std::wstring TracePath() const { return bed_.Folder() + L"trace.log"; }
    size_t ReportCount() const { return inbox_.Reports().size(); }
    Report LastReport() const { return inbox_.Reports().back(); }

    // The two ids the component was last initialised with, as "first second".
    std::string InitializedIds() {
        bed_.ClearComponentLog();
        library_->GetUserInfoResult();
        for (const std::string& line : bed_.ComponentLog()) {
            const std::string prefix = "Initialize IMirelUserInfo ";
            if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        }
        return "(none)";
    }

    void Use(CheckedLibrary* library) { library_ = library; }

private:
    LibraryBed bed_;
    ReportInbox inbox_;
    ReportWindow window_{0, inbox_.Listener()};
    CheckedLibrary* library_ = nullptr;
};

struct ExportCase {
    const char* name;
    // Makes the call and tells what it left behind; `second` is the call after memory has
    // come back, which may differ where the first one leaves state.
    std::function<Outcome(CheckedLibrary&, ExhaustionBed&, bool second)> call;
    // How many exports `call` calls: Init's case reads the ids back with GetUserInfo.
    int exportCalls = 1;
};

Outcome UserInfoCall(CheckedLibrary& library, ExhaustionBed&, bool) {
    const BSTR untouched = reinterpret_cast<BSTR>(static_cast<INT_PTR>(0x5A5A));
    BSTR slot = untouched;
    const int result = library.GetUserInfo(&slot);
    if (result == 0 && slot == untouched) return Outcome::Nothing;
    if (result != 1 || slot == untouched || slot == nullptr) return Outcome::Partial;
    const mirel::UniqueBstr info(slot);
    return mirel::BstrText(info.Get()) == userInfoText ? Outcome::Whole : Outcome::Partial;
}

Outcome NavigateCall(int(CheckedLibrary::*navigate)(const wchar_t*), const wchar_t* expected, CheckedLibrary& library) {
    opened.clear();
    const int result = (library.*navigate)(navigateAddress);
    if (result == 0 && opened.empty()) return Outcome::Nothing;
    return result == 1 && opened == std::vector<std::wstring>{expected} ? Outcome::Whole : Outcome::Partial;
}

Outcome ReportCall(CheckedLibrary& library, ExhaustionBed& bed, bool) {
    const size_t before = bed.ReportCount();
    library.ReportInfo(L"Open", reportDetails);
    if (bed.ReportCount() == before) return Outcome::Nothing;
    const Report report = bed.LastReport();
    const bool whole = bed.ReportCount() == before + 1 && report.text == reportText && report.nulTerminated &&
                       report.cbData == (std::wcslen(reportText) + 1) * sizeof(wchar_t);
    return whole ? Outcome::Whole : Outcome::Partial;
}

// A fresh library holds 0 and 0; the first call asks for 12 and 34, the second for -5
// and 7. The texts are long enough to be copied to the heap.
Outcome InitCall(CheckedLibrary& library, ExhaustionBed& bed, bool second) {
    library.Init(second ? L"  -5&+7 with a tail to copy" : L"  12&34 with a tail to copy");
    plan.armed = false;
    const std::string ids = bed.InitializedIds();
    if (ids == (second ? "-5 7" : "12 34")) return Outcome::Whole;
    return ids == "0 0" && !second ? Outcome::Nothing : Outcome::Partial;
}

const ExportCase exportCases[] = {
    {"GetUserInfo", UserInfoCall},
    {"NavigateUrl",
     [](CheckedLibrary& library, ExhaustionBed&, bool) {
         return NavigateCall(&CheckedLibrary::NavigateUrl, L"https://members.example.test/page?x=1&passport=p.1&sid=S%2B1",
                             library);
     }},
    {"NavigateMirelUrl",
     [](CheckedLibrary& library, ExhaustionBed&, bool) {
         return NavigateCall(&CheckedLibrary::NavigateMirelUrl, L"https://members.example.test/page?x=1&pp=p.1&sid=S%2B1",
                             library);
     }},
    {"ReportInfo", ReportCall},
    {"Init", InitCall, 2},
};

struct ExhaustionCase {
    std::string name;  // the export, then the mode
    ExportCase exportCase;
    bool sustained;
    bool traced;
};

void PrintTo(const ExhaustionCase& testCase, std::ostream* out) { *out << testCase.name; }

// Every line of the trace whole, and one result line for each call made.
void ExpectWholeTrace(const TraceFile& trace, int calls, long failAt) {
    int results = 0;
    for (const std::string& event : trace.Events()) {
        const size_t colon = event.find(": ");
        if (colon != std::string::npos && event.compare(colon + 2, 7, "returns") == 0) ++results;
    }
    EXPECT_EQ(results, calls) << "result lines in the trace when allocation " << failAt << " failed";
    DeleteFileW(trace.Path().c_str());
}

class ExhaustionTest : public ::testing::TestWithParam<ExhaustionCase> {
protected:
    // One call on a fresh library with the plan armed, then the next call with memory back,
    // then the library unloaded. Returns how many allocations the first call made.
    long Run(long failAt) {
        long made = 0;
        {
            std::optional<TraceFile> trace;
            if (GetParam().traced) trace.emplace(bed_.TracePath());
            PatchedLibrary patched(bed_.LibraryPath());
            bed_.Use(&patched.Library());
            plan = AllocationPlan{true, 0, failAt, GetParam().sustained};
            const Outcome first = GetParam().exportCase.call(patched.Library(), bed_, false);
            made = plan.count;
            plan.armed = false;
            const Outcome second = GetParam().exportCase.call(patched.Library(), bed_, true);
            bed_.Use(nullptr);
            if (failAt == 0) {
                EXPECT_EQ(first, Outcome::Whole) << "without failures";
            } else {
                EXPECT_NE(first, Outcome::Partial) << "allocation " << failAt << " of " << made << " failed";
            }
            EXPECT_EQ(second, Outcome::Whole) << "the call after allocation " << failAt << " failed gave "
                                              << Name(second);
            plan = AllocationPlan{};
            if (trace) ExpectWholeTrace(*trace, 2 * GetParam().exportCase.exportCalls, failAt);
        }
        EXPECT_EQ(GetModuleHandleW(bed_.LibraryPath().c_str()), nullptr)
            << "the library was not unloaded; allocation " << failAt << " failed (0: none)";
        return made;
    }

    ExhaustionBed bed_;
};

TEST_P(ExhaustionTest, EveryAllocationOfTheFirstCall) {
    const long allocations = Run(0);
    ASSERT_GT(allocations, 0) << "the replaced allocators were never called";
    for (long point = 1; point <= allocations && !HasFailure(); ++point) Run(point);
}

struct ThreadStart {
    CheckedLibrary* library;
    HANDLE go;
};

DWORD WINAPI InitOutOfMemory(void* start) {
    const auto* thread = static_cast<const ThreadStart*>(start);
    WaitForSingleObject(thread->go, INFINITE);
    thread->library->Init(L"  12&34 with a tail to copy");
    return 0;
}

// Every thread keeps its own exception state: threads that throw their first exception
// in the library at the same moment, with memory exhausted, each reach the handler.
TEST(ExhaustionThreads, ThreadsThrowingAtOnceEachSurvive) {
    ExhaustionBed bed;
    PatchedLibrary patched(bed.LibraryPath());
    bed.Use(&patched.Library());
    const mirel::UniqueEvent go(mirel::EventReset::Manual);
    ThreadStart start{&patched.Library(), go.Get()};
    std::vector<mirel::UniqueHandle> threads;
    std::vector<HANDLE> waits;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back(CreateThread(nullptr, 0, InitOutOfMemory, &start, 0, nullptr));
        ASSERT_TRUE(threads.back().IsValid());
        waits.push_back(threads.back().Get());
    }
    plan = AllocationPlan{true, 0, 1, true};
    go.Set();
    WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), TRUE, INFINITE);
    plan = AllocationPlan{};
    EXPECT_EQ(bed.InitializedIds(), "0 0");
    bed.Use(nullptr);
}

std::vector<ExhaustionCase> AllCases() {
    std::vector<ExhaustionCase> cases;
    for (const ExportCase& exportCase : exportCases) {
        for (const bool traced : {false, true}) {
            for (const bool sustained : {false, true}) {
                const std::string name = std::string(exportCase.name) + (sustained ? "_FromThenOn" : "_Once") +
                                         (traced ? "_Traced" : "");
                cases.push_back({name, exportCase, sustained, traced});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Exports, ExhaustionTest, ::testing::ValuesIn(AllCases()), mirel::CaseName());

}  // namespace
