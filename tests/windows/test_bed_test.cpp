// The test bed's file helpers: a failure they meet ends the test with what went wrong,
// never an empty or short answer that a test would take for what the library did.
#include "test_bed.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

using namespace mirel::test;

namespace {

// The file opened by a handle that shares nothing, so that no other handle opens it.
mirel::UniqueFile HeldAlone(const std::wstring& path) {
    return mirel::UniqueFile(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A named pipe whose server end takes one connection, reads nothing and hangs up, so
// that a write to it fails.
class HangingUpPipe {
public:
    HangingUpPipe()
        : name_(L"\\\\.\\pipe\\mirel-test-bed-" + std::to_wstring(GetCurrentProcessId())),
          pipe_(CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr)),
          server_([this] {
              if (ConnectNamedPipe(pipe_.Get(), nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
                  Sleep(200);  // the writer waits in WriteFile: the pipe holds no bytes
                  DisconnectNamedPipe(pipe_.Get());
              }
          }) {}
    ~HangingUpPipe() {
        // Ends the server's wait for a connection that did not come.
        const mirel::UniqueFile client(
            CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        server_.join();
    }
    HangingUpPipe(const HangingUpPipe&) = delete;
    HangingUpPipe& operator=(const HangingUpPipe&) = delete;

    bool IsOpen() const { return pipe_.IsValid(); }
    const std::wstring& Name() const { return name_; }

private:
    std::wstring name_;
    mirel::UniqueFile pipe_;  // CreateNamedPipeW fails as CreateFileW does
    std::thread server_;
};

TEST(TestBedFiles, AMissingFileReadsAsNone) {
    const TempFolder folder;
    EXPECT_EQ(ReadBytes(folder.File(L"missing.log")), "");
    EXPECT_EQ(ReadBytes(folder.File(L"missing\\missing.log")), "");
    EXPECT_TRUE(ReadLines(folder.File(L"missing.log")).empty());
}

TEST(TestBedFiles, AFileThatCannotBeReadThrows) {
    const TempFolder folder;
    const std::wstring path = folder.File(L"held.log");
    WriteUtf8File(path, "one\n");
    EXPECT_EQ(ReadBytes(path), "one\n");
    {
        const mirel::UniqueFile held = HeldAlone(path);
        ASSERT_TRUE(held.IsValid());
        EXPECT_THROW(ReadBytes(path), std::runtime_error);
        EXPECT_THROW(ReadLines(path), std::runtime_error);
    }
    EXPECT_THROW(ReadBytes(folder.Path()), std::runtime_error) << "a folder";
}

TEST(TestBedFiles, AWriteThatFailsThrows) {
    const TempFolder folder;
    EXPECT_THROW(WriteUtf8File(folder.File(L"missing\\config.json"), "{}"), std::runtime_error);
    const HangingUpPipe pipe;
    ASSERT_TRUE(pipe.IsOpen());
    EXPECT_THROW(WriteUtf8File(pipe.Name(), R"({"account":""})"), std::runtime_error);
}

TEST(TestBedFiles, LinesThatDoNotComeInTimeThrow) {
    const TempFolder folder;
    const std::wstring path = folder.File(L"urls.log");
    WriteUtf8File(path, "one\ntwo\nthree, still being written");
    EXPECT_EQ(WaitForLines(path, 2, 0), (Lines{"one", "two"}));
    EXPECT_THROW(WaitForLines(path, 3, 200), std::runtime_error);
    EXPECT_THROW(WaitForLines(folder.File(L"missing.log"), 1, 200), std::runtime_error);
}

}  // namespace
