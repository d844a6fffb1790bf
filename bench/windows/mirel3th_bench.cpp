// mirel3th_bench: measures, in one process under the real Win32 API,
//  - one GetUserInfo call through mirel3th.dll next to its floor: what the component
//    loader cannot avoid (load mirelcore.dll, factory, Initialize, Uninitialize,
//    Release, FreeLibrary), so the ratio shows what the library itself adds;
//  - one GetUserInfo call traced to a file (MIREL3TH_TRACE) next to one untraced;
//  - what 10,000 loads and unloads of mirelcore.dll (also with a config it cannot use,
//    which it then says into the trace), and of mirel3th.dll, leave behind in the
//    process, and 10,000 GetUserInfo + ReportInfo with the library loaded once;
//  - a soak run of every export, with private bytes, working set and handle count
//    sampled after a tenth of it and at the end, and a check that no component stays
//    loaded afterwards.
// mirel3th.dll and the development mirelcore.dll (with an account record in its
// config) must lie in one folder: --dir FOLDER, or the folder of this program.
#include <windows.h>
#include <oleauto.h>
#include <psapi.h>

#include "membership/interface_slots.h"
#include "platform/module_path.h"
#include "platform/unique_any.h"
#include "platform/wide_string.h"
#include "tools/common/mirel3th_library.h"
#include "tools/common/report_window.h"
#include "tools/common/utf8_string.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int FirstId = 4242;
constexpr int SecondId = 7;
constexpr wchar_t InitText[] = L"4242&7";

struct Counts {
    int timingRuns;
    int callsPerRun;
    int reloads;        // of each DLL by itself
    int rounds;         // of GetUserInfo and ReportInfo
    int navigateCalls;  // of each navigation export, spread over the rounds
};

constexpr Counts FullCounts{9, 200, 10000, 10000, 300};
constexpr Counts SmokeCounts{3, 5, 20, 30, 3};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "mirel3th_bench: %s\n", message.c_str());
    std::exit(2);
}

using mirel::tools::Mirel3th;

// Ends the run unless the library at `path` loaded with all five exports.
void Require(const Mirel3th& mirel, const std::wstring& path) {
    if (!mirel.IsLoaded()) Fail("cannot load " + mirel::tools::ToUtf8(path));
    if (const char* missing = mirel.Missing()) Fail(std::string("export missing: ") + missing);
}

// One call as an add-on makes it: the string is the caller's to free.
int UserInfo(const Mirel3th& mirel) {
    mirel::UniqueBstr info;
    return mirel.getUserInfo(info.Put());
}

// The least any GetUserInfo must do with the development component: everything the
// loader does around the one interface call, and nothing of the library's own.
bool LoaderFloor(const std::wstring& corePath) {
    const mirel::UniqueModule module(LoadLibraryW(corePath.c_str()));
    if (!module.IsValid()) return false;
    auto factory = mirel::ProcAddress<mirel::MirelGetClassObjectFn>(module.Get(), mirel::MirelGetClassObjectName);
    void* object = nullptr;
    const HRESULT created = factory ? factory(&mirel::IID_IMirelUserInfo, &object) : E_FAIL;
    auto* info = static_cast<mirel::IMirelUserInfo*>(object);
    bool ok = SUCCEEDED(created) && info;
    if (info) {
        ok = SUCCEEDED(info->Initialize(FirstId, SecondId)) && ok;
        info->Uninitialize();
        info->Release();
    }
    return ok;
}

class Stopwatch {
public:
    Stopwatch() { QueryPerformanceCounter(&start_); }
    double Microseconds() const {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(now.QuadPart - start_.QuadPart) * 1e6 /
               static_cast<double>(frequency.QuadPart);
    }

private:
    LARGE_INTEGER start_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename Body>
double MicrosecondsPerCall(int calls, Body body) {
    const Stopwatch watch;
    for (int i = 0; i < calls; ++i) body();
    return watch.Microseconds() / calls;
}

// The report window mirel3th.dll looks for, counting the reports it takes: those that
// are not ReportInfo(L"Open", L"x=1") as the library must send it are malformed.
class ReportCounter {
public:
    ReportCounter() : window_(FirstId, [this](const mirel::tools::Report& report) { Count(report); }) {
        if (!window_.IsOpen()) Fail("could not create the report window");
    }

    long Received() const { return received_; }
    long Malformed() const { return malformed_; }

private:
    void Count(const mirel::tools::Report& report) {
        const bool wellFormed = report.wParam == 1 && report.dwData == 0 && report.nulTerminated &&
                                report.cbData == (report.text.size() + 1) * sizeof(wchar_t) &&
                                report.text == L"actionname=Open&x=1";
        ++(wellFormed ? received_ : malformed_);
    }

    std::atomic<long> received_{0};
    std::atomic<long> malformed_{0};
    mirel::tools::ReportWindow window_;  // last: its thread ends before the counts go
};

// Wine leaves PrivateUsage at 0 and reports the private resident bytes as PagefileUsage
// (on Windows both are the commit charge); it also answers GetProcessHandleCount with 0,
// so there the handle table is probed instead.
long long OpenHandles() {
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles != 0) return handles;
    long long probed = 0;
    for (ULONG_PTR value = 4; value < 0x40000; value += 4) {
        DWORD flags;
        probed += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
    }
    return probed;
}

struct ProcessSample {
    static ProcessSample Now() {
        PROCESS_MEMORY_COUNTERS_EX memory{};
        memory.cb = sizeof memory;
        K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                sizeof memory);
        return {static_cast<long long>(std::max(memory.PrivateUsage, memory.PagefileUsage)),
                static_cast<long long>(memory.WorkingSetSize), OpenHandles()};
    }
    long long privateBytes;
    long long workingSet;
    long long handles;
};

void PrintSample(const char* label, const ProcessSample& sample) {
    std::printf("  %-8s %10.1f KiB %10.1f KiB %8lld\n", label, static_cast<double>(sample.privateBytes) / 1024,
                static_cast<double>(sample.workingSet) / 1024, sample.handles);
}

// Lines the url sink has appended to MIREL_URL_LOG; it starts asynchronously, so the
// caller polls.
long CountLines(const std::wstring& path) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return 0;
    long lines = 0;
    for (int c; (c = std::fgetc(file)) != EOF;) lines += c == '\n';
    std::fclose(file);
    return lines;
}

long WaitForLines(const std::wstring& path, long expected, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    long lines = CountLines(path);
    while (lines < expected && GetTickCount() - start < timeoutMs) {
        Sleep(100);
        lines = CountLines(path);
    }
    return lines;
}

// Per-call times of two bodies, each of which times its own call: call by call in
// alternating order, so that drift (the heap and the handle table the component's loads
// leave behind) weighs on both alike. One mean per run for each.
struct PairedRuns {
    std::vector<double> first;
    std::vector<double> second;
};

template <typename First, typename Second>
PairedRuns TimeAlternately(const Counts& counts, First first, Second second) {
    PairedRuns runs;
    for (int run = 0; run < counts.timingRuns; ++run) {
        double firstTotal = 0, secondTotal = 0;
        for (int i = 0; i < counts.callsPerRun; ++i) {
            if (i % 2) {
                secondTotal += second();
                firstTotal += first();
            } else {
                firstTotal += first();
                secondTotal += second();
            }
        }
        runs.first.push_back(firstTotal / counts.callsPerRun);
        runs.second.push_back(secondTotal / counts.callsPerRun);
    }
    return runs;
}

void PrintRuns(const char* what, const std::vector<double>& runs) {
    const auto [least, most] = std::minmax_element(runs.begin(), runs.end());
    std::printf("  %-13s %9.1f us per call (runs: %.1f to %.1f)\n", what, Median(runs), *least, *most);
}

void MeasureUserInfo(const Mirel3th& mirel, const std::wstring& corePath, const Counts& counts) {
    if (UserInfo(mirel) != 1) Fail("GetUserInfo returned 0: is mirelcore.dll beside mirel3th.dll, with an account?");
    if (!LoaderFloor(corePath)) Fail("the loader floor failed with " + mirel::tools::ToUtf8(corePath));
    for (int i = 0; i < 10; ++i) {  // the first loads of a DLL pay for disk and relocation
        UserInfo(mirel);
        LoaderFloor(corePath);
    }

    const PairedRuns runs = TimeAlternately(
        counts, [&] { return MicrosecondsPerCall(1, [&] { LoaderFloor(corePath); }); },
        [&] { return MicrosecondsPerCall(1, [&] { UserInfo(mirel); }); });
    std::printf("GetUserInfo against its floor (median of %d runs of %d calls each)\n", counts.timingRuns,
                counts.callsPerRun);
    std::printf("  floor: load mirelcore.dll, factory, Initialize, Uninitialize, Release, FreeLibrary\n");
    PrintRuns("floor", runs.first);
    PrintRuns("GetUserInfo", runs.second);
    std::printf("  ratio         %9.3fx (target: 1.10x or less)\n", Median(runs.second) / Median(runs.first));
}

// What switching the trace on costs a call: the variable is set around each traced call
// only, outside the time taken.
void MeasureTracedUserInfo(const Mirel3th& mirel, const std::wstring& folder, const Counts& counts) {
    const std::wstring tracePath = folder + L"bench-trace.log";
    SetEnvironmentVariableW(L"MIREL3TH_TRACE", nullptr);
    const PairedRuns runs = TimeAlternately(
        counts, [&] { return MicrosecondsPerCall(1, [&] { UserInfo(mirel); }); },
        [&] {
            SetEnvironmentVariableW(L"MIREL3TH_TRACE", tracePath.c_str());
            const double microseconds = MicrosecondsPerCall(1, [&] { UserInfo(mirel); });
            SetEnvironmentVariableW(L"MIREL3TH_TRACE", nullptr);
            return microseconds;
        });
    const long lines = CountLines(tracePath);
    DeleteFileW(tracePath.c_str());
    const long calls = static_cast<long>(counts.timingRuns) * counts.callsPerRun;
    if (lines == 0 || lines % calls != 0) Fail("the traced calls wrote " + std::to_string(lines) + " lines");
    std::printf("\nGetUserInfo traced to a file (MIREL3TH_TRACE set), median of %d runs of %d calls each\n",
                counts.timingRuns, counts.callsPerRun);
    PrintRuns("untraced", runs.first);
    PrintRuns("traced", runs.second);
    std::printf("  ratio         %9.3fx (%ld lines a call)\n", Median(runs.second) / Median(runs.first), lines / calls);
}

struct Growth {
    double privateBytes;
    double handles;
};

Growth Between(const ProcessSample& before, const ProcessSample& after) {
    return {static_cast<double>(after.privateBytes - before.privateBytes),
            static_cast<double>(after.handles - before.handles)};
}

// What `times` runs of `body` leave behind in the whole process, after a few runs that
// pay for what is allocated once for good (caches, window classes, the loader's own).
template <typename Body>
Growth GrowthOf(int times, Body body) {
    for (int i = 0; i < 20; ++i) body();
    const ProcessSample before = ProcessSample::Now();
    for (int i = 0; i < times; ++i) body();
    return Between(before, ProcessSample::Now());
}

void PrintRow(const char* what, int times, const Growth& growth) {
    std::printf("  %-58s %+8.0f %+12.1f KiB  (%+.3f handles, %+.2f KiB each)\n", what, growth.handles,
                growth.privateBytes / 1024, growth.handles / times, growth.privateBytes / 1024 / times);
}

// Loading and unloading the development component by itself, with one factory round in
// between (the config file is read then), and mirel3th.dll by itself.
struct ReloadRows {
    Growth component;
    Growth componentSaying;
    Growth library;
};

ReloadRows MeasureReloads(const std::wstring& folder, const Counts& counts) {
    std::printf("\n%d times, in the whole process              %18s %16s\n", counts.reloads, "handles",
                "private memory");
    ReloadRows rows{};
    const std::wstring corePath = folder + L"mirelcore.dll";
    rows.component = GrowthOf(counts.reloads, [&] {
        if (!LoaderFloor(corePath)) Fail("cannot load and use " + mirel::tools::ToUtf8(corePath));
    });
    PrintRow("load and unload mirelcore.dll (factory round between)", counts.reloads, rows.component);
    // The same while the component says, on each factory round, that its config is
    // missing: to its log, a debugger and the trace, whose file it opens and closes.
    const std::wstring tracePath = folder + L"bench-config-trace.log";
    SetEnvironmentVariableW(L"MIRELCORE_CONFIG", (folder + L"no-such-config.json").c_str());
    SetEnvironmentVariableW(L"MIREL3TH_TRACE", tracePath.c_str());
    rows.componentSaying = GrowthOf(counts.reloads, [&] {
        if (!LoaderFloor(corePath)) Fail("cannot load and use " + mirel::tools::ToUtf8(corePath));
    });
    SetEnvironmentVariableW(L"MIREL3TH_TRACE", nullptr);
    SetEnvironmentVariableW(L"MIRELCORE_CONFIG", nullptr);
    if (CountLines(tracePath) != counts.reloads + 20) Fail("the component did not say each time that its config is missing");
    DeleteFileW(tracePath.c_str());
    PrintRow("  the same, its config missing, said into the trace", counts.reloads, rows.componentSaying);
    const std::wstring libraryPath = folder + L"mirel3th.dll";
    rows.library = GrowthOf(counts.reloads, [&] {
        Require(Mirel3th(libraryPath), libraryPath);
    });
    PrintRow("load and unload mirel3th.dll", counts.reloads, rows.library);
    return rows;
}

struct SoakResult {
    bool flat;
    bool componentUnloaded;
    bool reportsArrived;
    bool addressesArrived;
};

// Every export called as an add-on would over a long session: each round a GetUserInfo
// and a ReportInfo, and every so often each navigation. The process is sampled after the
// first tenth of the rounds and at the end.
SoakResult Soak(const Mirel3th& mirel, const Counts& counts, bool judgeGrowth) {
    const std::wstring urlLog = mirel::EnvironmentValue(L"MIREL_URL_LOG").value_or(L"");
    const long urlsBefore = urlLog.empty() ? 0 : CountLines(urlLog);

    const ReportCounter window;
    const Growth pair = GrowthOf(counts.rounds, [&] {
        UserInfo(mirel);
        mirel.reportInfo(L"Open", L"x=1");
    });
    PrintRow("GetUserInfo + ReportInfo (mirel3th.dll loaded once)", counts.rounds, pair);
    const long pairReports = window.Received();

    const int navigateEvery = counts.rounds / counts.navigateCalls;
    std::printf("\nsoak: %d GetUserInfo, %d ReportInfo, %d NavigateUrl, %d NavigateMirelUrl in one process\n",
                counts.rounds, counts.rounds, counts.navigateCalls, counts.navigateCalls);
    std::printf("  %-8s %14s %14s %8s\n", "", "private bytes", "working set", "handles");
    std::vector<ProcessSample> samples{ProcessSample::Now()};
    PrintSample("start", samples.back());
    int navigated = 0;
    for (int round = 1; round <= counts.rounds; ++round) {
        UserInfo(mirel);
        mirel.reportInfo(L"Open", L"x=1");
        if (round % navigateEvery == 0 && navigated++ < counts.navigateCalls) {
            mirel.navigateUrl(L"https://bench.example.test/a?n=1");
            mirel.navigateMirelUrl(L"https://bench.example.test/b");
        }
        if (round == counts.rounds / 10 || round == counts.rounds) {
            samples.push_back(ProcessSample::Now());
            PrintSample(round == counts.rounds ? "end" : "1/10th", samples.back());
        }
    }
    const Growth growth = Between(samples[1], samples[2]);
    std::printf("  from round %d to round %d: %+.1f KiB private, %+.0f handles\n", counts.rounds / 10,
                counts.rounds, growth.privateBytes / 1024, growth.handles);

    SoakResult result{};
    const bool flat = growth.privateBytes < 512.0 * 1024 && growth.handles <= 0;
    result.flat = !judgeGrowth || flat;
    if (judgeGrowth) {
        std::printf("  the process (target: +0 handles, under +512 KiB): %s\n", flat ? "flat" : "GROWING");
    }

    const long reports = window.Received() - pairReports;
    result.reportsArrived = reports == counts.rounds && window.Malformed() == 0;
    std::printf("  reports the window received: %ld of %d (%ld malformed)\n", reports, counts.rounds,
                window.Malformed());

    result.addressesArrived = true;
    if (urlLog.empty()) {
        std::printf("  addresses the url handler received: not checked (MIREL_URL_LOG unset)\n");
    } else {
        const long expected = urlsBefore + counts.navigateCalls * 2;
        const long lines = WaitForLines(urlLog, expected, 60000);
        result.addressesArrived = lines == expected;
        std::printf("  addresses the url handler received: %ld of %ld\n", lines - urlsBefore, expected - urlsBefore);
    }

    result.componentUnloaded = GetModuleHandleW(L"mirelcore.dll") == nullptr;
    std::printf("  mirelcore.dll still loaded afterwards: %s\n", result.componentUnloaded ? "no" : "YES");
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    bool smoke = false;
    std::wstring folder = mirel::ModuleFolder(nullptr);
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--smoke") {
            smoke = true;
        } else if (arg == L"--dir" && i + 1 < argc) {
            folder = argv[++i];
            if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        } else {
            std::fprintf(stderr, "usage: mirel3th_bench [--smoke] [--dir FOLDER]\n");
            return 2;
        }
    }
    const Counts& counts = smoke ? SmokeCounts : FullCounts;

    int status = 0;
    const std::wstring libraryPath = folder + L"mirel3th.dll";
    {
        const Mirel3th mirel(libraryPath);
        Require(mirel, libraryPath);
        mirel.init(InitText);
        MeasureUserInfo(mirel, folder + L"mirelcore.dll", counts);
        MeasureTracedUserInfo(mirel, folder, counts);
    }
    // Before the library is loaded for good: with it loaded, LoadLibraryW only counts up.
    MeasureReloads(folder, counts);
    {
        const Mirel3th mirel(libraryPath);
        Require(mirel, libraryPath);
        mirel.init(InitText);
        const SoakResult soak = Soak(mirel, counts, !smoke);
        if (!soak.flat || !soak.componentUnloaded || !soak.reportsArrived || !soak.addressesArrived) status = 1;
    }
    std::printf("%s\n", status == 0 ? "bench: ok" : "bench: FAILED (see above)");
    return status;
}
