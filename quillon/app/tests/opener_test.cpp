// Opening files for the queue away from the window: the frames the window and its helper
// exchange (length-checked both ways), the order in which opened files leave the opening list,
// and the helper pool on real PDFs, including the fixture whose repair runs for minutes.
#include <gtest/gtest.h>
#ifdef _WIN32
// No GDI: its AbortDoc would clash with folium's.
#define NOGDI
#include <windows.h>
// windows.h first.
#include <tlhelp32.h>
#else
#include <signal.h>
#endif

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "folium/folium.h"
#include "quillon/app/OpeningFiles.h"
#include "quillon/app/opener/DocOpener.h"
#include "quillon/app/opener/OpenMessages.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using opener::DocOpener;
using opener::OpenReply;
using opener::OpenRequest;

namespace {

const std::string kHelper = std::string(QUILLON_BIN_DIR) + "/" + opener::kHelperProgram;
const fs::path kCorpus = QUILLON_CORPUS_DIR;
const fs::path kSlow = fs::path(QUILLON_SOURCE_DIR) / "testdata" / "fixtures" / "slow-repair.pdf";

TEST(OpenMessagesTest, RequestsRoundTripAndBadFramesAreRefused) {
  const OpenRequest cases[] = {
      {1, "/a/b.pdf", std::nullopt},
      {0xFFFFFFFFFFull, "/文档/x y.pdf", std::string("ELXRTQWS")},
      {7, "/p.pdf", std::string()},  // an empty password is still a password
  };
  for (const OpenRequest& c : cases) {
    const std::vector<std::uint8_t> frame = opener::EncodeRequest(c);
    ASSERT_GT(frame.size(), 4u);
    const auto back = opener::DecodeRequest(frame.data() + 4, frame.size() - 4);
    ASSERT_TRUE(back) << c.path;
    EXPECT_EQ(back->id, c.id);
    EXPECT_EQ(back->path, c.path);
    EXPECT_EQ(back->password, c.password);
  }
  // What cannot be sent: no path, a path or password beyond the limits.
  EXPECT_TRUE(opener::EncodeRequest({1, "", std::nullopt}).empty());
  EXPECT_TRUE(opener::EncodeRequest({1, std::string(5000, 'a'), std::nullopt}).empty());
  EXPECT_TRUE(opener::EncodeRequest({1, "/a", std::string(2000, 'p')}).empty());
  // Every cut of a good frame, a longer one, and lengths that lie are refused.
  const std::vector<std::uint8_t> good = opener::EncodeRequest({3, "/a.pdf", std::string("pw")});
  const std::vector<std::uint8_t> body(good.begin() + 4, good.end());
  for (std::size_t n = 0; n < body.size(); ++n) {
    EXPECT_FALSE(opener::DecodeRequest(body.data(), n)) << n;
  }
  std::vector<std::uint8_t> longer = body;
  longer.push_back(0);
  EXPECT_FALSE(opener::DecodeRequest(longer.data(), longer.size()));
  std::vector<std::uint8_t> lying = body;
  lying[8] = 0xFF;  // path length far beyond the frame
  EXPECT_FALSE(opener::DecodeRequest(lying.data(), lying.size()));
  const std::vector<std::uint8_t> nul =
      opener::EncodeRequest({3, std::string("/a\0b.pdf", 8), std::nullopt});
  EXPECT_FALSE(opener::DecodeRequest(nul.data() + 4, nul.size() - 4)) << "a path ends at no NUL";
  // Replies are fixed-size.
  const std::vector<std::uint8_t> reply = opener::EncodeReply({9, kFoliumPassword, 0});
  ASSERT_EQ(reply.size(), opener::kReplyBytes);
  const auto r = opener::DecodeReply(reply.data(), reply.size());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, 9u);
  EXPECT_EQ(r->status, kFoliumPassword);
  EXPECT_FALSE(opener::DecodeReply(reply.data(), reply.size() - 1));
}

TEST(OpeningFilesTest, FilesLeaveInTheOrderGivenAndASlowOneStopsHoldingUpOnceShown) {
  OpeningFiles files;
  const auto t0 = OpeningFiles::Clock::now();
  const std::uint64_t a = files.Add(u"/a.pdf", t0);
  const std::uint64_t b = files.Add(u"/b.pdf", t0);
  const std::uint64_t c = files.Add(u"/c.pdf", t0);
  // b and c open before a: nothing leaves while a opens without a row.
  EXPECT_TRUE(files.Resolve(b, kFoliumOk, 3));
  EXPECT_TRUE(files.Resolve(c, kFoliumDamaged, 0));
  EXPECT_EQ(files.Next(), nullptr);
  EXPECT_TRUE(files.TakeDueToShow(t0 + 1s, 2s).empty());
  // After the delay only the file still opening gets its row; then b and c leave in order.
  EXPECT_EQ(files.TakeDueToShow(t0 + 2s, 2s), std::vector<std::uint64_t>{a});
  ASSERT_NE(files.Next(), nullptr);
  EXPECT_EQ(files.Next()->id, b);
  EXPECT_EQ(files.Next()->state, OpeningFiles::State::Opened);
  EXPECT_EQ(files.Next()->pageCount, 3);
  files.Remove(b);
  EXPECT_EQ(files.Next()->id, c);
  EXPECT_EQ(files.Next()->state, OpeningFiles::State::Failed);
  files.Remove(c);
  EXPECT_EQ(files.Next(), nullptr);
  // The slow file opens at last; an unknown or repeated answer changes nothing.
  EXPECT_FALSE(files.Resolve(99, kFoliumOk, 1));
  EXPECT_TRUE(files.Resolve(a, kFoliumPassword, 0));
  EXPECT_FALSE(files.Resolve(a, kFoliumOk, 1));
  EXPECT_EQ(files.Next()->state, OpeningFiles::State::NeedsPassword);
  files.Reopen(a, t0 + 5s);
  EXPECT_EQ(files.Next(), nullptr);             // shown, opening again
  EXPECT_TRUE(files.Resolve(a, kFoliumOk, 0));  // no pages: cannot be queued
  EXPECT_EQ(files.Next()->state, OpeningFiles::State::Failed);
}

#ifdef _WIN32
// The processes this test started: those whose parent is this one in the system's snapshot.
std::vector<DWORD> childrenOfThisProcess() {
  std::vector<DWORD> out;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return out;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID == GetCurrentProcessId()) out.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return out;
}

bool killFromOutside(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
  const bool killed = process != nullptr && TerminateProcess(process, 9);
  if (process != nullptr) CloseHandle(process);
  return killed;
}
#else
// The processes this test started, by the kernel's list of each thread's children.
std::vector<pid_t> childrenOfThisProcess() {
  std::vector<pid_t> out;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "children");
    for (pid_t pid = 0; in >> pid;) out.push_back(pid);
  }
  return out;
}

bool killFromOutside(pid_t pid) { return ::kill(pid, SIGKILL) == 0; }
#endif

// Collects the helper's answers as the window would.
struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::uint64_t, OpenReply> got;
  DocOpener::OnReply sink() {
    return [this](const OpenReply& r) {
      std::lock_guard lock(mutex);
      got[r.id] = r;
      changed.notify_all();
    };
  }
  bool waitFor(std::uint64_t id, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return got.count(id) != 0; });
  }
  OpenReply at(std::uint64_t id) {
    std::lock_guard lock(mutex);
    return got.at(id);
  }
};

TEST(DocOpenerTest, RealFilesGiveTheirPageCountsOrTheirReasons) {
  const fs::path scratch =
      fs::temp_directory_path() / ("opener_test_" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  std::ofstream(scratch / "text.pdf") << "not a PDF at all";
  Answers answers;
  {
    DocOpener opener(kHelper, answers.sink());
    struct Case {
      std::uint64_t id;
      fs::path path;
      std::optional<std::string> password;
      std::int32_t status;
      std::int32_t pages;
    } cases[] = {
        {1, kCorpus / "tracemonkey.pdf", std::nullopt, kFoliumOk, 14},
        {2, kCorpus / "issue3371.pdf", std::nullopt, kFoliumPassword, 0},
        {3, kCorpus / "issue3371.pdf", std::string("wrong"), kFoliumPassword, 0},
        {4, kCorpus / "issue3371.pdf", std::string("ELXRTQWS"), kFoliumOk, 1},
        {5, scratch / "text.pdf", std::nullopt, kFoliumNotPdf, 0},
        {6, scratch / "missing.pdf", std::nullopt, kFoliumNoFile, 0},
        {7, kCorpus / "freeculture.pdf", std::nullopt, kFoliumOk, 352},
    };
    for (const Case& c : cases) opener.Submit(c.id, c.path.string(), c.password);
    for (const Case& c : cases) {
      ASSERT_TRUE(answers.waitFor(c.id, 30s)) << c.path;
      EXPECT_EQ(answers.at(c.id).status, c.status) << c.path;
      EXPECT_EQ(answers.at(c.id).pageCount, c.pages) << c.path;
    }
  }
  fs::remove_all(scratch);
}

// The file whose repair runs for minutes: the files given after it still open within seconds
// (a further helper starts), removing it ends its helper, and the opener's end never waits for it.
TEST(DocOpenerTest, AStuckFileHoldsUpNeitherTheOthersNorTheEnd) {
  Answers answers;
  auto opener = std::make_unique<DocOpener>(kHelper, answers.sink());
  opener->Submit(1, kSlow.string(), std::nullopt);
  opener->Submit(2, kSlow.string(), std::nullopt);
  opener->Submit(3, (kCorpus / "multicolumn.pdf").string(), std::nullopt);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(answers.waitFor(3, 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(answers.at(3).pageCount, 3);
  EXPECT_EQ(opener->HelperCount(), 3u);
  // Removing one stuck file ends its helper; its answer never comes.
  opener->Cancel(2);
  for (int i = 0; i < 100 && opener->HelperCount() != 2; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(opener->HelperCount(), 2u);
  const auto end = std::chrono::steady_clock::now();
  opener.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - end, 1s);
  std::lock_guard lock(answers.mutex);
  EXPECT_EQ(answers.got.count(1), 0u);
  EXPECT_EQ(answers.got.count(2), 0u);
}

// A helper killed from outside mid-file (as a crash inside the PDF library would end it): the
// file is reported damaged and the next file gets a new helper.
TEST(DocOpenerTest, AHelperThatDiesReportsItsFileAndTheNextFileStillOpens) {
  Answers answers;
  DocOpener opener(kHelper, answers.sink());
  opener.Submit(1, kSlow.string(), std::nullopt);
  std::this_thread::sleep_for(300ms);
  const auto helpers = childrenOfThisProcess();
  ASSERT_EQ(helpers.size(), 1u);
  ASSERT_TRUE(killFromOutside(helpers[0]));
  ASSERT_TRUE(answers.waitFor(1, 5s));
  EXPECT_EQ(answers.at(1).status, kFoliumDamaged);
  opener.Submit(2, (kCorpus / "multicolumn.pdf").string(), std::nullopt);
  ASSERT_TRUE(answers.waitFor(2, 10s));
  EXPECT_EQ(answers.at(2).pageCount, 3);
}

}  // namespace
