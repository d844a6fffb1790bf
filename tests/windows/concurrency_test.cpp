// GetUserInfo, ReportInfo, NavigateUrl and NavigateMirelUrl from eight threads at once
// through the real DLL: every call gives what it gives alone, every component that was
// loaded is let go, and nothing stays loaded.
#include "test_bed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace mirel::test;
using mirel::tools::Report;
using mirel::tools::ReportWindow;

namespace {

constexpr int ThreadCount = 8;
constexpr int RoundsPerThread = 30;  // a GetUserInfo and a ReportInfo each
// Each navigation starts the URL sink, a process: Wine makes those slow, so only every
// tenth round navigates, with NavigateUrl and NavigateMirelUrl in turn.
constexpr int RoundsPerNavigation = 10;
constexpr int NavigationCount = ThreadCount * RoundsPerThread / RoundsPerNavigation;

const wchar_t* const UserInfoText =
    LR"({"email":"m@example.test","endtime":"2027-03-31 23:59:59","passport":"p 1"})";

// What one thread saw, looked at once every thread has ended.
struct ThreadOutcome {
    std::vector<int> userInfoResults;
    std::vector<std::wstring> userInfoTexts;
    std::vector<int> navigateResults;
};

std::wstring Details(int thread, int round) {
    return L"thread=" + std::to_wstring(thread) + L"&round=" + std::to_wstring(round);
}

std::wstring Address(int thread, int round) {
    return L"https://site.test/t" + std::to_wstring(thread) + L"/r" + std::to_wstring(round) + L"?x=1";
}

bool MirelRound(int round) { return round / RoundsPerNavigation % 2 == 1; }

ThreadOutcome CallsOfOneThread(CheckedLibrary& library, int thread) {
    ThreadOutcome outcome;
    for (int round = 0; round < RoundsPerThread; ++round) {
        mirel::UniqueBstr info;
        outcome.userInfoResults.push_back(library.GetUserInfo(info.Put()));
        outcome.userInfoTexts.emplace_back(info.IsValid() ? mirel::BstrText(info.Get()) : L"(none)");

        library.ReportInfo(L"Open", Details(thread, round).c_str());

        if (round % RoundsPerNavigation == 0) {
            const std::wstring address = Address(thread, round);
            outcome.navigateResults.push_back(MirelRound(round) ? library.NavigateMirelUrl(address.c_str())
                                                                : library.NavigateUrl(address.c_str()));
        }
    }
    return outcome;
}

size_t CountOf(const Lines& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// The lines that each interface of one kind leaves in the component's log, from the
// factory that hands it out to its release: compared as counts, since calls overlap.
class Lifecycle {
public:
    using Counts = std::map<std::string, size_t>;

    Lifecycle(const std::string& interfaceName, const std::string& ids, std::string call)
        : steps_{"factory " + interfaceName, "Initialize " + interfaceName + ids, std::move(call),
                 "Uninitialize " + interfaceName, "Release " + interfaceName} {}

    bool Holds(const std::string& line) const { return std::find(steps_.begin(), steps_.end(), line) != steps_.end(); }
    Counts CountsIn(const Lines& log) const {
        Counts counts;
        for (const std::string& step : steps_) counts[step] = CountOf(log, step);
        return counts;
    }
    // What `count` whole lifecycles leave: every step `count` times.
    Counts Times(size_t count) const {
        Counts counts;
        for (const std::string& step : steps_) counts[step] = count;
        return counts;
    }

private:
    Lines steps_;
};

TEST(Concurrency, FourExportsFromEightThreadsAtOnce) {
    LibraryBed bed;
    bed.WriteConfig({{"account", R"({"passport":"p 1","email":"m@example.test","endtime":{"wYear":2027,)"
                                 R"("wMonth":3,"wDay":31,"wHour":23,"wMinute":59,"wSecond":59}})"},
                     {"sessionId", "S+1"}});
    const int firstId = UniqueFirstId();
    bed.Library().Init((std::to_wstring(firstId) + L"&9").c_str());
    // The window's own thread pumps its messages while the callers wait in their sends.
    ReportInbox inbox;
    ReportWindow window(firstId, inbox.Listener());
    ASSERT_TRUE(window.IsOpen());
    bed.ClearComponentLog();

    bed.Library().SetCallsOverlap(true);
    std::promise<void> start;
    const std::shared_future<void> started = start.get_future().share();
    std::vector<std::future<ThreadOutcome>> outcomes;
    for (int thread = 0; thread < ThreadCount; ++thread) {
        outcomes.push_back(std::async(std::launch::async, [&bed, started, thread] {
            started.wait();
            return CallsOfOneThread(bed.Library(), thread);
        }));
    }
    start.set_value();
    std::vector<ThreadOutcome> seen;
    for (auto& outcome : outcomes) seen.push_back(outcome.get());
    bed.Library().SetCallsOverlap(false);

    EXPECT_FALSE(ComponentLoaded());

    for (int thread = 0; thread < ThreadCount; ++thread) {
        SCOPED_TRACE("thread " + std::to_string(thread));
        EXPECT_EQ(seen[thread].userInfoResults, std::vector<int>(RoundsPerThread, 1));
        EXPECT_EQ(seen[thread].userInfoTexts, std::vector<std::wstring>(RoundsPerThread, UserInfoText));
        EXPECT_EQ(seen[thread].navigateResults, std::vector<int>(RoundsPerThread / RoundsPerNavigation, 1));
    }

    // Each report whole and exactly once: sorted, the received texts are the sent ones.
    std::vector<std::wstring> sent;
    for (int thread = 0; thread < ThreadCount; ++thread) {
        for (int round = 0; round < RoundsPerThread; ++round) sent.push_back(L"actionname=Open&" + Details(thread, round));
    }
    std::vector<std::wstring> received;
    for (const Report& report : inbox.Reports()) {
        received.push_back(report.text);
        EXPECT_EQ(report.wParam, 1u);
        EXPECT_EQ(report.dwData, 0u);
        EXPECT_EQ(report.cbData, (report.text.size() + 1) * sizeof(wchar_t));
        EXPECT_TRUE(report.nulTerminated);
    }
    std::sort(sent.begin(), sent.end());
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, sent);

    // Each address whole and exactly once at the URL handler.
    Lines expectedUrls;
    for (int thread = 0; thread < ThreadCount; ++thread) {
        for (int round = 0; round < RoundsPerThread; round += RoundsPerNavigation) {
            expectedUrls.push_back(ToUtf8(Address(thread, round)) + (MirelRound(round) ? "&pp=" : "&passport=") +
                                   "p%201&sid=S%2B1");
        }
    }
    Lines urls = bed.WaitForUrls(expectedUrls.size());
    std::sort(expectedUrls.begin(), expectedUrls.end());
    std::sort(urls.begin(), urls.end());
    EXPECT_EQ(urls, expectedUrls);

    // Every interface handed out was initialised, used once, uninitialised and released,
    // and the file was unloaded as often as it was loaded.
    const Lines log = bed.ComponentLog();
    const std::string ids = " " + std::to_string(firstId) + " 9";
    const Lifecycle userInfo("IMirelUserInfo", ids, "GetAccountRecord");
    const Lifecycle server("IMirelServer", ids, "GetSessionId passport=p 1 zero=0 status=65537000");
    EXPECT_EQ(userInfo.CountsIn(log), userInfo.Times(ThreadCount * RoundsPerThread + NavigationCount));
    EXPECT_EQ(server.CountsIn(log), server.Times(NavigationCount));
    EXPECT_GE(CountOf(log, "load"), 1u);
    EXPECT_EQ(CountOf(log, "unload"), CountOf(log, "load"));
    for (const std::string& line : log) {
        EXPECT_TRUE(userInfo.Holds(line) || server.Holds(line) || line == "load" || line == "unload")
            << "unexpected line: " << line;
    }
}

}  // namespace
