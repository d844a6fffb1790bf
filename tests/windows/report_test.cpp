// ReportInfo: the WM_COPYDATA message as a real report window receives it, the calls
// that send nothing, a report window that does not answer, and the report monitor in a
// process of its own.
#include "test_bed.h"
#include "tests/case_name.h"
#include "formats/report_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

using namespace mirel::test;
using mirel::tools::Report;
using mirel::tools::ReportWindow;

namespace {

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_.IsOpen());
        bed_.Library().Init((std::to_wstring(firstId_) + L"&5").c_str());
    }

    std::vector<Report> Reports() const { return inbox_.Reports(); }

    LibraryBed bed_;
    const int firstId_ = UniqueFirstId();
    ReportInbox inbox_;
    ReportWindow window_{firstId_, inbox_.Listener()};
};

TEST_F(ReportTest, WindowReceivesOneCopyDataMessage) {
    bed_.Library().ReportInfo(L"Open", L"x=1");
    const std::vector<Report> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].wParam, 1u);
    EXPECT_EQ(reports[0].dwData, 0u);
    EXPECT_EQ(reports[0].cbData, 40u);
    EXPECT_TRUE(reports[0].nulTerminated);
    EXPECT_EQ(reports[0].text, L"actionname=Open&x=1");
}

struct TextCase {
    const char* name;
    const wchar_t* actionName;
    const wchar_t* details;
};

// CTest names the cases by what this prints.
void PrintTo(const TextCase& testCase, std::ostream* out) { *out << testCase.name; }

class ReportTextTest : public ReportTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ReportTextTest, NameAndDetailsArriveUnchanged) {
    bed_.Library().ReportInfo(GetParam().actionName, GetParam().details);
    const std::wstring expected = std::wstring(L"actionname=") + GetParam().actionName + L"&" + GetParam().details;
    const std::vector<Report> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, expected);
    EXPECT_EQ(reports[0].cbData, (expected.size() + 1) * sizeof(wchar_t));
    EXPECT_TRUE(reports[0].nulTerminated);
    EXPECT_NE(reports[0].text.front(), L'\xFEFF');
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReportTextTest,
    ::testing::Values(TextCase{"AmpersandsAndEquals", L"a&b=c", L"x=1&y=2&"},
                      TextCase{"PercentAndFormatSigns", L"%s%d", L"%n%%"},
                      TextCase{"NonAscii", L"\u00e9\u4e2d", L"\U0001F600 \u00fc"},
                      TextCase{"Long", L"Open", L"0123456789012345678901234567890123456789012345678901234567890123456789"
                                                L"0123456789012345678901234567890123456789012345678901234567890123456789"
                                                L"0123456789012345678901234567890123456789012345678901234567890123456789"
                                                L"0123456789012345678901234567890123456789012345678901234567890123456789"}),
    mirel::CaseName());

class ReportNothingTest : public ReportTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ReportNothingTest, SendsNothing) {
    bed_.Library().ReportInfo(GetParam().actionName, GetParam().details);
    EXPECT_TRUE(Reports().empty());
}

INSTANTIATE_TEST_SUITE_P(EmptyOrNull, ReportNothingTest,
                         ::testing::Values(TextCase{"NullName", nullptr, L"x=1"},
                                           TextCase{"EmptyName", L"", L"x=1"},
                                           TextCase{"NullDetails", L"Open", nullptr},
                                           TextCase{"EmptyDetails", L"Open", L""},
                                           TextCase{"BothNull", nullptr, nullptr}),
                         mirel::CaseName());

TEST(ReportWindowNames, BothNamesMustMatch) {
    LibraryBed bed;
    const int firstId = UniqueFirstId();
    bed.Library().Init((std::to_wstring(firstId) + L"&0").c_str());
    ReportInbox otherTitle;
    ReportInbox otherClass;
    ReportWindow rightClass(mirel::ToWide(mirel::ReportWindowClass(firstId)), L"another title", otherTitle.Listener());
    ReportWindow rightTitle(L"another class", mirel::ToWide(mirel::ReportWindowTitle(firstId)), otherClass.Listener());
    ASSERT_TRUE(rightClass.IsOpen());
    ASSERT_TRUE(rightTitle.IsOpen());
    bed.Library().ReportInfo(L"Open", L"x=1");
    EXPECT_TRUE(otherTitle.Reports().empty());
    EXPECT_TRUE(otherClass.Reports().empty());
}

// A report with no window to take it is dropped, not kept for later, and the next call
// looks for the window anew: a window that opens in between receives the later report
// alone.
TEST(ReportWithoutWindow, IsDroppedAndTheNextCallFindsTheWindow) {
    LibraryBed bed;
    const int firstId = UniqueFirstId();
    bed.Library().Init((std::to_wstring(firstId) + L"&0").c_str());
    bed.Library().ReportInfo(L"Early", L"x=1");
    ReportInbox inbox;
    ReportWindow window(firstId, inbox.Listener());
    ASSERT_TRUE(window.IsOpen());
    bed.Library().ReportInfo(L"Late", L"x=2");
    const std::vector<Report> reports = inbox.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, L"actionname=Late&x=2");
}

// A report window whose thread is stuck: ReportInfo must give up on it rather than wait
// forever. The bound below is only there so a hang fails the test instead of stalling it.
TEST_F(ReportTest, HungWindowDoesNotHangTheCaller) {
    window_.Hang();
    std::packaged_task<void()> report([this] { bed_.Library().ReportInfo(L"Open", L"x=1"); });
    std::future<void> done = report.get_future();
    std::thread caller(std::move(report));
    const bool returned = done.wait_for(std::chrono::seconds(90)) == std::future_status::ready;
    window_.Resume();
    caller.join();
    EXPECT_TRUE(returned) << "ReportInfo waited on a hung report window";
}

// The report monitor, a separate process, read through a pipe on its standard output.
class MonitorProcess {
public:
    MonitorProcess(int firstId, int count) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        mirel::UniqueHandle writeEnd;
        CreatePipe(readEnd_.Put(), writeEnd.Put(), &inherit, 0);
        SetHandleInformation(readEnd_.Get(), HANDLE_FLAG_INHERIT, 0);
        process_.emplace(L"\"" + ProductFile(L"bin\\mirel-report-monitor.exe") + L"\" " + std::to_wstring(firstId) +
                             L" --count " + std::to_wstring(count),
                         writeEnd.Get());
    }

    MonitorProcess(const MonitorProcess&) = delete;
    MonitorProcess& operator=(const MonitorProcess&) = delete;

    bool Started() const { return process_->Started(); }

    // The next line of output; empty at the end of the output.
    std::string ReadLine() {
        for (;;) {
            const size_t end = buffered_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return line;
            }
            char chunk[256];
            DWORD read = 0;
            if (!ReadFile(readEnd_.Get(), chunk, sizeof chunk, &read, nullptr) || read == 0) return {};
            buffered_.append(chunk, read);
        }
    }

    bool EndsCleanly(DWORD milliseconds) const { return process_->EndsCleanly(milliseconds); }

private:
    mirel::UniqueHandle readEnd_;
    std::optional<ChildProcess> process_;  // ends first: its output stays readable until it has ended
    std::string buffered_;
};

TEST(ReportMonitor, ReceivesTheReportFromAnotherProcess) {
    LibraryBed bed;
    const int firstId = UniqueFirstId();
    MonitorProcess monitor(firstId, 2);
    ASSERT_TRUE(monitor.Started());
    ASSERT_EQ(monitor.ReadLine(), "ready");
    bed.Library().Init((std::to_wstring(firstId) + L"&1").c_str());
    bed.Library().ReportInfo(L"Open", L"x=1");
    bed.Library().ReportInfo(L"Pay", L"sum=1&\u00e9");
    EXPECT_EQ(monitor.ReadLine(), "report wParam=1 dwData=0 cbData=40 text=actionname=Open&x=1");
    EXPECT_EQ(monitor.ReadLine(), "report wParam=1 dwData=0 cbData=46 text=actionname=Pay&sum=1&\xC3\xA9");
    EXPECT_TRUE(monitor.EndsCleanly(10000));
}

}  // namespace
