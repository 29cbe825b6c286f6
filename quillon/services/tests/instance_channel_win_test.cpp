// The one-copy channel on Windows, on a real named pipe: a list handed over arrives whole (and a
// listener that refuses gives no receipt), a second listener cannot take a name that is held, a
// malformed frame is refused without a receipt, and the pipe's name carries this user and session.
#include <windows.h>
// windows.h first.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/utf.h"
#include "platform/win_text.h"
#include "quillon/services/InstanceChannel.h"

using namespace std::chrono_literals;
using quillon::HandoverResult;
using quillon::InstanceListener;

namespace {

struct Received {
  std::mutex mutex;
  std::vector<std::vector<std::string>> lists;
  bool refuse = false;
  InstanceListener::OnPaths sink() {
    return [this](std::vector<std::string> paths) {
      std::lock_guard lock(mutex);
      lists.push_back(std::move(paths));
      return !refuse;
    };
  }
};

// A pipe name of this test's own, beside the program's.
std::string testPipe(const char* tag) {
  return quillon::InstanceSocketPath() + "-test-" + tag + "-" +
         std::to_string(GetCurrentProcessId());
}

// Writes raw bytes as a foreign peer would; true when a receipt came back.
bool sendRaw(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::wstring wide = platform::Wide(platform::ToUtf16(name));
  HANDLE pipe = INVALID_HANDLE_VALUE;
  // The listener serves one peer at a time: between two the pipe is busy for a moment.
  for (int attempt = 0; attempt < 20 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
    pipe = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                       nullptr);
    if (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY) {
      WaitNamedPipeW(wide.c_str(), 1000);
    }
  }
  if (pipe == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  char receipt = 0;
  // The listener closes a refused peer: the read fails instead of blocking.
  const bool got = ReadFile(pipe, &receipt, 1, &n, nullptr) && n == 1 && receipt == 'K';
  CloseHandle(pipe);
  return got;
}

TEST(InstanceChannelWin, TheNameCarriesTheUserAndTheSession) {
  const std::string name = quillon::InstanceSocketPath();
  DWORD session = 0;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  EXPECT_EQ(name.rfind("\\\\.\\pipe\\", 0), 0u) << name;
  EXPECT_NE(name.find("-S-1-"), std::string::npos) << name;  // the user's SID
  EXPECT_EQ(name.substr(name.rfind('-') + 1), std::to_string(session)) << name;
}

TEST(InstanceChannelWin, AListArrivesWholeAndARefusalGivesNoReceipt) {
  Received received;
  const std::string name = testPipe("list");
  InstanceListener listener(name, received.sink());
  ASSERT_TRUE(listener.IsListening());
  const std::vector<std::string> files = {"C:/Users/a/報告.pdf", "D:\\scans\\b.pdf"};
  EXPECT_EQ(quillon::HandOver(name, files, 3s), HandoverResult::Delivered);
  EXPECT_EQ(quillon::HandOver(name, {}, 3s), HandoverResult::Delivered);  // only raise the window
  received.refuse = true;
  EXPECT_EQ(quillon::HandOver(name, {"C:/c.pdf"}, 3s), HandoverResult::NoRunningCopy);
  std::lock_guard lock(received.mutex);
  ASSERT_EQ(received.lists.size(), 3u);
  EXPECT_EQ(received.lists[0], files);
  EXPECT_TRUE(received.lists[1].empty());
}

TEST(InstanceChannelWin, AHeldNameIsNotTakenOverAndNoListenerMeansNoCopy) {
  Received received;
  const std::string name = testPipe("held");
  EXPECT_EQ(quillon::HandOver(name, {"C:/a.pdf"}, 500ms), HandoverResult::NoRunningCopy);
  InstanceListener first(name, received.sink());
  ASSERT_TRUE(first.IsListening());
  InstanceListener second(name, received.sink());
  EXPECT_FALSE(second.IsListening());
  EXPECT_EQ(quillon::HandOver(name, {"C:/a.pdf"}, 3s), HandoverResult::Delivered);
}

TEST(InstanceChannelWin, MalformedFramesAndRelativePathsAreRefused) {
  Received received;
  const std::string name = testPipe("bad");
  InstanceListener listener(name, received.sink());
  ASSERT_TRUE(listener.IsListening());
  EXPECT_FALSE(sendRaw(name, {'X', 'X', 'X', 'X', 0, 0, 0, 0}));
  std::vector<std::uint8_t> trailing = quillon::EncodeHandover({"C:/a.pdf"});
  trailing.push_back(0);
  EXPECT_FALSE(sendRaw(name, trailing));
  EXPECT_TRUE(quillon::EncodeHandover({"relative/a.pdf"}).empty());
  EXPECT_TRUE(quillon::EncodeHandover({"C:a.pdf"}).empty());
  EXPECT_TRUE(sendRaw(name, quillon::EncodeHandover({"C:/a.pdf"})));
  std::lock_guard lock(received.mutex);
  ASSERT_EQ(received.lists.size(), 1u);
  EXPECT_EQ(received.lists[0], std::vector<std::string>{"C:/a.pdf"});
}

}  // namespace
